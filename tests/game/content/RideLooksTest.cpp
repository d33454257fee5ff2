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
    EXPECT_EQ(model->transform().children().size(), 1u + 4u) << "the hips and four ride models";
    game::ShowRideLook(*model, game::RideLook::helmet, false);
    EXPECT_FALSE(game::IsRideLookShown(*model, game::RideLook::helmet));
}

} // namespace
