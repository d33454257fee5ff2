// The runner's effects (stumble puff, death stars and pose, the blob shadow's say) and its idle on
// the menu stage.

#include "game/content/CharacterRendering.h"

#include "engine/anim/Animation.h"
#include "engine/assets/Prefab.h"
#include "engine/core/GameObject.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "game/content/BlobShadow.h"
#include "game/content/CharacterAnimator.h"
#include "game/content/CharacterModel.h"
#include "game/content/MenuIdle.h"
#include "game/run/Character.h"
#include "support/SceneFixture.h"

#include <nlohmann/json.hpp>

using namespace engine;
using game::Character;

namespace {

// Every step below passes this fixed frame time, so Step(2, kRenderDt) covers about 0.033 s of
// game time however fast the machine runs.
constexpr double kRenderDt = 1.0 / 60.0;

class CharacterRenderingTest : public testing_support::SceneFixture {
protected:
    void SetUp() override {
        // The box is 2 high around y = -1, which puts its top at y = 0 for the runner to stand on.
        engine::InstantiateJson(nlohmann::json::parse(R"({"name": "Ground", "components": [
          {"type": "BoxCollider", "center": [0, -1, 0], "size": [70, 2, 400]}]})"),
                                "test");
        GameObject* player = Create("Player");
        character = player->AddComponent<Character>();
        shadow = player->AddComponent<game::BlobShadow>();
        GameObject* model = Create("Model", player);
        character->characterModel = model->AddComponent<game::CharacterModel>();
        anim = game::BuildCharacterModel(*model, game::CharacterType::zeno);
        animator = model->AddComponent<game::CharacterAnimator>();
        idle = model->AddComponent<game::MenuIdle>();
        rendering = player->AddComponent<game::CharacterRendering>();
        // The body parts are mesh renderers too, so a search by type could return one of them. The
        // name check below fails the setup in that case, and the test body is then not run.
        disc = scene().FindObjectOfType<MeshRenderer>(true);
        ASSERT_EQ(disc->gameObject()->name, "BlobShadowDisc");
        animator->BackToRunning();
        Step(2, kRenderDt);
    }
    // Borrowed pointers that SetUp fills in anew for each test; nothing here deletes them.
    Character* character = nullptr;
    game::BlobShadow* shadow = nullptr;
    Animation* anim = nullptr;
    game::CharacterAnimator* animator = nullptr;
    game::MenuIdle* idle = nullptr;
    game::CharacterRendering* rendering = nullptr;
    MeshRenderer* disc = nullptr;
};

TEST_F(CharacterRenderingTest, AHiddenShadowStaysOffUntilShownOrTheRunnerLands) {
    EXPECT_TRUE(disc->enabled()) << "on the ground the shadow shows";
    rendering->HideBlobShadow();
    Step(1, kRenderDt);
    EXPECT_FALSE(disc->enabled()) << "hidden even right over the ground";
    // Raises the landing event by hand, so the runner needs no real jump to bring the shadow back.
    character->OnLanding.Invoke(nullptr);
    Step(1, kRenderDt);
    EXPECT_TRUE(disc->enabled()) << "landing brings it back";
    // No frame runs between the two calls, so the later one must decide what the next frame draws.
    rendering->HideBlobShadow();
    rendering->ShowBlobShadow();
    Step(1, kRenderDt);
    EXPECT_TRUE(disc->enabled());
}

TEST_F(CharacterRenderingTest, AStumblePuffsDustAtTheFeetAndSparksAtTheChestUntilReset) {
    rendering->PlayStumbleEffect();
    Step(2, kRenderDt);
    ParticleSystem* dust = rendering->dust();
    ParticleSystem* sparks = rendering->sparks();
    // These are asserted because the zero counts further down would prove nothing if no particle
    // had ever appeared.
    ASSERT_GT(dust->particleCount(), 10);
    ASSERT_GT(sparks->particleCount(), 5);
    EXPECT_LT(dust->transform().position().y, 2.0f);
    EXPECT_GT(sparks->transform().position().y, 5.0f);
    EXPECT_FALSE(rendering->dizzy()) << "a stumble is no death";
    // It is a puff: gone within a second by itself.
    StepSeconds(1.0, kRenderDt);
    EXPECT_EQ(dust->particleCount() + sparks->particleCount(), 0);

    // Only three frames, about 0.05 s, pass from this second puff to the last check. That is far
    // short of the second allowed above, so the reset has to clear the particles, not their age.
    rendering->PlayStumbleEffect();
    Step(2, kRenderDt);
    rendering->ResetEffects();
    Step(1, kRenderDt);
    EXPECT_EQ(dust->particleCount() + sparks->particleCount(), 0);
}

TEST_F(CharacterRenderingTest, AStumbleDeathHoldsTheDeathPoseWithStarsOverTheHeadUntilTheRunnerGetsUp) {
    rendering->StumbleDeath();
    Step(2, kRenderDt);
    EXPECT_GT(rendering->dust()->particleCount(), 30) << "a fall raises more dust than a trip";
    StepSeconds(1.0, kRenderDt);
    const AnimationState* death = anim->State(game::CharacterRendering::kDeathClip);
    ASSERT_NE(death, nullptr);
    EXPECT_TRUE(death->enabled);
    // A weight of exactly 1 means that any blend into the death pose is over by now.
    EXPECT_FLOAT_EQ(death->weight, 1.0f);
    ASSERT_TRUE(rendering->dizzy());
    const Vector3 head = anim->transform().Find(game::CharacterParts::Head)->position();
    const Vector3 stars = rendering->stars()->transform().position();
    EXPECT_NEAR(stars.x, head.x, 0.01f);
    EXPECT_GT(stars.y, head.y + 1.0f) << "above the head wherever the fall threw it";
    // About a second has already passed since the fall, so this wait ends roughly that long after
    // dizzyTime is up.
    StepSeconds(rendering->dizzyTime, kRenderDt);
    EXPECT_FALSE(rendering->dizzy()) << "the stars stop by themselves";

    // A revive ends the stumble: the runner gets up without stars.
    rendering->StumbleDeath();
    Step(2, kRenderDt);
    ASSERT_TRUE(rendering->dizzy());
    // No frame is stepped before the check, so the event's handlers must end the stars during the
    // call itself.
    character->OnStopStumble.Invoke();
    EXPECT_FALSE(rendering->dizzy());
}

TEST_F(CharacterRenderingTest, TheMenuIdleLooksAroundNowAndThenUntilStopped) {
    Transform* cap = anim->transform().Find(game::CharacterParts::Cap);
    // Read before the death clip moves the cap, as the reference for the rest pose.
    const Vector3 onHead = cap->localPosition();
    anim->Play("hitUpper"); // a death that threw the cap off
    StepSeconds(1.0, kRenderDt);
    // With a single entry in the list the opening clip is no longer a choice, and the timings
    // below can rely on the length of kIdle.
    animator->set.idle = {game::MenuIdle::kIdle}; // the stage opens on either; this one here
    idle->StartMenuIdle();
    Step(2, kRenderDt);
    EXPECT_TRUE(anim->IsPlaying(game::MenuIdle::kIdle));
    EXPECT_LT(glm::distance(cap->localPosition(), onHead), 1e-3f) << "the stage starts from the rest pose";

    const float idleLength = anim->State(game::MenuIdle::kIdle)->length();
    const float lookLength = anim->State(game::MenuIdle::kLook)->length();
    // Two frames of idle have already run, so this stops about 0.17 s before the last round ends.
    // With a 2 s idle and 3 rounds, that is 5.83 s of 6 s.
    StepSeconds(idleLength * static_cast<float>(idle->idleRounds) - 0.2, kRenderDt);
    EXPECT_FALSE(anim->IsPlaying(game::MenuIdle::kLook)) << "not before its rounds are up";
    // Crosses the end of the rounds and the whole fade, with 0.1 s to spare, so the look-around
    // must have full weight and the idle must have dropped out.
    StepSeconds(0.2 + idle->fade + 0.1, kRenderDt);
    EXPECT_FLOAT_EQ(anim->State(game::MenuIdle::kLook)->weight, 1.0f);
    EXPECT_FALSE(anim->IsPlaying(game::MenuIdle::kIdle));
    StepSeconds(lookLength + idle->fade + 0.1, kRenderDt);
    EXPECT_FLOAT_EQ(anim->State(game::MenuIdle::kIdle)->weight, 1.0f) << "back to the plain idle";

    // Stopping ends the alternation, not the animation: the plain idle must still be playing after
    // the long wait.
    idle->StopMenuIdle();
    StepSeconds(3.0 * (idleLength + lookLength), kRenderDt);
    EXPECT_TRUE(anim->IsPlaying(game::MenuIdle::kIdle));
    EXPECT_FALSE(anim->IsPlaying(game::MenuIdle::kLook)) << "stopped: no more look-arounds";
}

} // namespace
