/*
 * Checks the models shown for the runner's rides and the tramcar that waits on the track. Both
 * tests share one plain scene fixture. The first builds the looks on a character model, then
 * switches one on and off; the second shows, hides and shows again a car that is created on
 * demand, with the world reset in between.
 */
#include "game/content/RideLooks.h"

#include "game/content/CharacterModel.h"
#include "support/SceneFixture.h"

namespace {

class RideLooksTest : public testing_support::SceneFixture {};

TEST_F(RideLooksTest, EachRideShowsItsOwnModelOnTheRunnerAndTheHelmetSitsOnTheHead) {
    engine::GameObject* model = Create("Model");
    game::BuildCharacterModel(*model, game::CharacterType::none);
    game::BuildRideLooks(*model);
    game::BuildRideLooks(*model); // a second call builds nothing more
    const game::RideLook all[] = {game::RideLook::helmet, game::RideLook::board, game::RideLook::shield,
                                  game::RideLook::shoes, game::RideLook::tramcar};
    for (game::RideLook look : all)
        EXPECT_FALSE(game::IsRideLookShown(*model, look));
    ASSERT_TRUE(game::ShowRideLook(*model, game::RideLook::helmet, true));
    EXPECT_TRUE(game::IsRideLookShown(*model, game::RideLook::helmet));
    EXPECT_FALSE(game::IsRideLookShown(*model, game::RideLook::shield));
    EXPECT_NE(model->transform().Find(std::string(game::CharacterParts::Head) + "/RideHelmet"), nullptr);
    // The helmet hangs under the head, so only four of the five looks are direct children. Had the
    // second BuildRideLooks call built them again, the count would be 1 + 8 = 9.
    EXPECT_EQ(model->transform().children().size(), 1u + 4u) << "the hips and four ride models";
    game::ShowRideLook(*model, game::RideLook::helmet, false);
    EXPECT_FALSE(game::IsRideLookShown(*model, game::RideLook::helmet));
}

} // namespace

#include "engine/render/Renderer.h"
#include "game/content/WaitingTramcar.h"

namespace {

TEST_F(RideLooksTest, TheWaitingCarIsTheRidesCarAndOutlivesTheSceneItWasMadeIn) {
    game::WaitingTramcar car;
    car.Hide(); // nothing made yet: nothing to hide
    EXPECT_EQ(car.Model(), nullptr);
    car.ShowAt({20.0f, 0.0f, 300.0f});
    ASSERT_NE(car.Model(), nullptr);
    EXPECT_TRUE(car.Model()->activeSelf());
    EXPECT_EQ(car.Model()->transform().position(), engine::Vector3(20.0f, 0.0f, 300.0f) + car.offset);
    auto* r = car.Model()->GetComponent<engine::MeshRenderer>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->mesh, game::TramcarMesh());
    car.Hide();
    EXPECT_FALSE(car.Model()->activeSelf());

    // The scene is torn down (a test, a reload): the next stop gets a car in the new scene.
    testing_support::ResetWorld();
    // `car` lives outside the scene, so it must notice that its model went with the old world and
    // report null rather than a stale pointer; the next ShowAt then makes a new one.
    EXPECT_EQ(car.Model(), nullptr);
    car.ShowAt({0.0f, 0.0f, 40.0f});
    ASSERT_NE(car.Model(), nullptr);
    EXPECT_TRUE(car.Model()->activeInHierarchy());
}

} // namespace
