// The runner's animator: which clip each movement event plays, with which cross-fade, what is
// queued behind it, and that a roll lasts as long as its clip.

#include "game/content/CharacterAnimator.h"

#include "engine/anim/Animation.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "game/content/CharacterModel.h"
#include "game/run/Character.h"
#include "support/SceneFixture.h"

#include <gtest/gtest.h>
#include <set>

using namespace engine;
using game::Character;
using game::CharacterAnimator;

namespace {

// Fades can be observed only at frame boundaries, so the tolerances are multiples of this step:
// 1.5 frames is 0.025 s.
constexpr double kAnimDt = 1.0 / 60.0;

class CharacterAnimatorTest : public testing_support::SceneFixture {
protected:
    // The character goes on the parent first, then the model with its Animation, and the animator
    // last, so that both exist by the time it is added.
    void SetUp() override {
        GameObject* player = Create("Player");
        character = player->AddComponent<Character>();
        GameObject* model = Create("Model", player);
        anim = game::BuildCharacterModel(*model, game::CharacterType::zeno);
        animator = model->AddComponent<CharacterAnimator>();
        // Asked through a callback, so a test starts or ends a ride just by changing the helmet
        // flag.
        animator->helmetActive = [this] { return helmet; };
        // One clip per action, so the cases name it; picking among variants has its own test.
        animator->set.roll = {"roll"};
        animator->set.stumble = {"stumble"};
        character->IsGrounded = true;
        // Every test starts from the running stride, and the few frames let it settle before the
        // first event.
        animator->BackToRunning();
        Step(3, kAnimDt);
    }
    // Seconds until `clip` is at full weight, stepping frame by frame (the fade's length to
    // within a frame), or -1 when it never gets there within `limit` seconds.
    double FadeIn(const std::string& clip, double limit = 1.0) {
        // Call it right after the event, with no step between. The first step is not counted: full
        // weight seen on the tenth step gives 9/60 = 0.15 s.
        for (int i = 1; i * kAnimDt <= limit; ++i) {
            Step(1, kAnimDt);
            const AnimationState* s = anim->State(clip);
            if (s && s->enabled && s->weight >= 0.999f) return (i - 1) * kAnimDt;
        }
        return -1.0;
    }
    // The same for a queued clip: from the frame it starts until it is at full weight.
    double QueuedFadeIn(const std::string& clip, double limit = 3.0) {
        // The clip has to be one the Animation knows, since its state is read without a null
        // check.
        const AnimationState* s = anim->State(clip);
        // Both waits share this counter, so together they stay within the limit; FadeIn then gets
        // the full limit again.
        int i = 0;
        // Still fading out from before: wait until it stopped, then until the queue starts it.
        for (; i * kAnimDt <= limit && s->enabled; ++i)
            Step(1, kAnimDt);
        for (; i * kAnimDt <= limit && !s->enabled; ++i)
            Step(1, kAnimDt);
        // The step that started the clip was taken by the loop above and FadeIn leaves out one
        // more, so a frame is added back: full weight on FadeIn's sixth step gives 5/60 + 1/60 =
        // 0.1 s.
        return FadeIn(clip, limit) + kAnimDt;
    }
    Character* character = nullptr;
    Animation* anim = nullptr;
    CharacterAnimator* animator = nullptr;
    bool helmet = false;
};

TEST_F(CharacterAnimatorTest, JumpHangtimeAndLandingPlayTheirClipsWithTheirFades) {
    EXPECT_TRUE(anim->IsPlaying("run"));
    character->OnJump.Invoke();
    EXPECT_EQ(animator->currentClip(), "jump");
    EXPECT_NEAR(FadeIn("jump"), 0.15, kAnimDt * 1.5);
    EXPECT_EQ(anim->queuedCount(), 0u) << "a jump queues nothing";

    character->OnHangtime.Invoke();
    EXPECT_NEAR(FadeIn("hangtime"), 0.3, kAnimDt * 1.5);
    // Checked after the 0.3 s fade has completed, when no weight is left for the jump.
    EXPECT_FALSE(anim->IsPlaying("jump")) << "faded-out clips stop";

    character->OnLanding.Invoke(nullptr);
    EXPECT_EQ(animator->currentClip(), "land");
    EXPECT_EQ(anim->queuedCount(), 1u) << "run is queued behind the landing";
    EXPECT_NEAR(FadeIn("land"), 0.05, kAnimDt * 1.5);
    // Once the landing has played, the run fades back in over 0.1 s.
    const double landLeft = anim->State("land")->length() - anim->State("land")->time;
    // Stepping exactly the landing's remaining time stops at the start of the run's fade, so plain
    // FadeIn can measure it.
    StepSeconds(landLeft, kAnimDt);
    EXPECT_TRUE(anim->IsPlaying("run"));
    EXPECT_NEAR(FadeIn("run"), 0.1, kAnimDt * 1.5);
}

TEST_F(CharacterAnimatorTest, NothingInterruptsARollButAJumpAndTheRollEndsWithItsClip) {
    // The tests fire the events themselves, so the flag that goes with a roll is set by hand, and
    // before the event.
    character->isRolling = true;
    character->OnRoll.Invoke();
    EXPECT_EQ(animator->rollClip(), "roll");
    EXPECT_EQ(anim->queuedCount(), 1u);
    EXPECT_EQ(animator->rollDuration(), anim->State("roll")->length());
    // No frame has passed since OnRoll, so this is the roll's true start. The frames FadeIn steps
    // below count towards its length.
    const double start = Time::time();

    character->OnHangtime.Invoke();
    character->OnLanding.Invoke(nullptr);
    EXPECT_EQ(animator->currentClip(), "roll") << "hangtime and landing wait while rolling";
    EXPECT_NEAR(FadeIn("roll"), 0.1, kAnimDt * 1.5);

    // The 3 s cap turns a roll that never ends into a failed check instead of an endless loop.
    while (character->isRolling && Time::time() - start < 3.0)
        Step(1, kAnimDt);
    EXPECT_FALSE(character->isRolling);
    EXPECT_NEAR(Time::time() - start, animator->rollDuration(), kAnimDt * 2.5)
        << "the roll lasts as long as its clip";
    EXPECT_TRUE(anim->IsPlaying("run"));

    // The run's fade had already begun when the first roll ended, so a second roll is needed to
    // measure it from its start. QueuedFadeIn first waits for the run to fade out under the roll.
    character->isRolling = true;
    character->OnRoll.Invoke();
    EXPECT_NEAR(QueuedFadeIn("run"), 0.1, kAnimDt * 1.5) << "the run fades back in behind the roll";
}

TEST_F(CharacterAnimatorTest, ARollRightAfterAnotherLastsItsFullLength) {
    character->isRolling = true;
    character->OnRoll.Invoke();
    while (character->isRolling)
        Step(1, kAnimDt);
    // This overlap is the point of the test. The same clip is restarted while its state is still
    // enabled and near its end; if the new roll took its end from that leftover state, it would
    // finish far too early.
    ASSERT_TRUE(anim->IsPlaying("roll")) << "the first roll's clip is still fading out";
    character->isRolling = true;
    character->OnRoll.Invoke();
    const double start = Time::time();
    while (character->isRolling && Time::time() - start < 3.0)
        Step(1, kAnimDt);
    EXPECT_NEAR(Time::time() - start, animator->rollDuration(), kAnimDt * 2.5);
}

TEST_F(CharacterAnimatorTest, ARollCutShortByAnotherClipEndsTheRollAtOnce) {
    character->isRolling = true;
    character->OnRoll.Invoke();
    // Five frames are about 0.08 s, so the jump cuts in while the roll is still fading in.
    Step(5, kAnimDt);
    character->OnJump.Invoke();
    // The roll clip fades out and stops after the jump's 0.15 s fade, long before its end.
    StepSeconds(0.25, kAnimDt);
    // Nothing in the test clears the flag, so it is the animator that noticed its roll clip had
    // stopped.
    EXPECT_FALSE(character->isRolling);
}

TEST_F(CharacterAnimatorTest, LaneChangesDodgeOnlyOnTheGround) {
    character->OnChangeTrack.Invoke(Character::OnChangeTrackDirection::Left);
    EXPECT_EQ(animator->currentClip(), "dodgeLeft");
    EXPECT_LE(FadeIn("dodgeLeft"), 0.02 + kAnimDt);
    EXPECT_EQ(anim->queuedCount(), 1u);
    // The run is still fading out under the dodge here, which is why the helper waits for it to
    // stop before waiting for it to start.
    EXPECT_NEAR(QueuedFadeIn("run"), 0.4, kAnimDt * 1.5);

    character->IsGrounded = false;
    character->OnChangeTrack.Invoke(Character::OnChangeTrackDirection::Right);
    EXPECT_FALSE(anim->IsPlaying("dodgeRight"));
    // The queued run had started by the time the last measurement ended, so a count of zero means
    // the airborne lane change added nothing.
    EXPECT_EQ(anim->queuedCount(), 0u);
}

TEST_F(CharacterAnimatorTest, StumblesPickTheirClipByKindSideAndHeight) {
    using T = Character::StumbleType;
    using H = Character::StumbleHorizontalHit;
    using V = Character::StumbleVerticalHit;
    struct Case {
        T type;
        H h;
        V v;
        // The name can decide the clip: the same normal, centred, middle hit gives stumbleMix for
        // lightSignal or powerbox but hitMid for train.
        const char* collider;
        // Overrides the other columns. A left hit on "side" plays stumbleSideLeft the first time,
        // and stumbleDeath when the character is already stumbling.
        bool alreadyStumbling;
        const char* clip;
        double fade; // < 0: not checked
        // Whether the run is queued behind the clip. The rows without it are crashes and deaths,
        // whose last pose has to hold.
        bool backToRun;
    };
    const Case cases[] = {
        {T::Bush, H::Center, V::Lower, "bush", false, "stumbleMix", 0.05, true},
        {T::Normal, H::Center, V::Middle, "lightSignal", false, "stumbleMix", 0.05, true},
        {T::Normal, H::Center, V::Middle, "powerbox", false, "stumbleMix", 0.05, true},
        {T::Normal, H::Left, V::Middle, "side", false, "stumbleSideLeft", 0.2, true},
        {T::Normal, H::Right, V::Middle, "train", false, "stumbleSideRight", 0.2, true},
        {T::Normal, H::LeftCorner, V::Middle, "train", false, "stumbleCornerLeft", -1, true},
        {T::Normal, H::RightCorner, V::Middle, "train", false, "stumbleCornerRight", -1, true},
        {T::Normal, H::Center, V::Upper, "train", false, "hitUpper", -1, false},
        {T::Normal, H::Center, V::Middle, "train", false, "hitMid", 0.07, false},
        {T::Normal, H::Center, V::Lower, "barrier", false, "stumble", -1, true},
        {T::Normal, H::Left, V::Middle, "side", true, "stumbleDeath", 0.1, false},
        {T::Bush, H::Center, V::Lower, "bush", true, "stumbleDeath", 0.1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip + std::string(" from ") + c.collider);
        // Clears the previous row's clip and queue, so that the count below belongs to this row
        // alone.
        animator->BackToRunning();
        Step(2, kAnimDt);
        // Set before the event, because the choice of clip depends on it at that moment.
        character->isStumbling = c.alreadyStumbling;
        character->OnStumble.Invoke(c.type, c.h, c.v, c.collider);
        EXPECT_EQ(animator->currentClip(), c.clip);
        EXPECT_EQ(anim->queuedCount(), c.backToRun ? 1u : 0u);
        if (c.fade >= 0) {
            EXPECT_NEAR(FadeIn(c.clip), c.fade, kAnimDt * 1.5);
        }
    }
}

TEST_F(CharacterAnimatorTest, DeathsHoldTheirLastPose) {
    character->OnHitByTrain.Invoke();
    EXPECT_EQ(animator->currentClip(), "hitMoving");
    // Waits long enough to show that the pose is held: nothing is queued behind it and the clip
    // does not stop by itself.
    StepSeconds(3.0, kAnimDt);
    EXPECT_TRUE(anim->IsPlaying("hitMoving"));
    character->OnFallIntoCliff.Invoke();
    EXPECT_EQ(animator->currentClip(), "fall");
    EXPECT_NEAR(FadeIn("fall"), 0.2, kAnimDt * 1.5);
}

TEST_F(CharacterAnimatorTest, AFrontCrashTheRunSurvivesGoesBackToTheStrideInsteadOfLyingThere) {
    using H = Character::StumbleHorizontalHit;
    using V = Character::StumbleVerticalHit;
    struct Case {
        V v;
        // What the animator is told when it asks whether the run survives the crash.
        bool goesOn;
        // Chooses the clip to return to, hoverRun or run. It does not rescue anyone by itself: the
        // second row rides and still stays in hitMid.
        bool riding;
        const char* after; // the clip once the crash is settled
    };
    const Case cases[] = {
        {V::Upper, false, false, "hitUpper"}, // a death: the pose holds
        {V::Middle, false, true, "hitMid"},
        {V::Upper, true, true, "hoverRun"}, // the ride took it (it ends a frame later)
        {V::Middle, true, false, "run"},    // god mode took it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.after) + (c.goesOn ? " survived" : " killed"));
        helmet = c.riding;
        animator->BackToRunning();
        Step(2, kAnimDt);
        bool goesOn = c.goesOn;
        animator->runGoesOn = [&goesOn] { return goesOn; };
        character->OnStumble.Invoke(Character::StumbleType::Normal, H::Center, c.v, "train");
        // The crash clip starts with the event, and by the next frame the animator has either kept
        // it or gone back to the stride.
        Step(1, kAnimDt);
        EXPECT_EQ(animator->currentClip(), c.after);
        // A death found later (the controller's own sequences) never pulls a held pose back up.
        goesOn = true;
        StepSeconds(1.0, kAnimDt);
        EXPECT_EQ(animator->currentClip(), c.after);
        EXPECT_TRUE(anim->IsPlaying(c.after));
    }
}

TEST_F(CharacterAnimatorTest, APartKnockedOffAtDeathIsBackForTheMenuAndTheNextRun) {
    Transform* cap = anim->transform().Find("Hips/Torso/Head/Cap");
    ASSERT_NE(cap, nullptr);
    // A local position, measured against the head, so the body's own movement in the clips does
    // not count.
    const Vector3 onHead = cap->localPosition();
    // The menu and the next run are entered by different calls, and both have to put the cap back.
    for (const bool menu : {true, false}) {
        // The upper hit throws the cap off the head; the clips after it do not key its position.
        anim->Play("hitUpper");
        StepSeconds(1.0, kAnimDt);
        // Makes sure the cap really is off before the recovery is tested; otherwise the last check
        // would pass without proving anything.
        ASSERT_GT(glm::distance(cap->localPosition(), onHead), 2.0f);
        if (menu)
            animator->PlayIdle();
        else
            animator->PlayIntroRun();
        StepSeconds(0.5, kAnimDt);
        EXPECT_LT(glm::distance(cap->localPosition(), onHead), 1e-3f);
    }
}

TEST_F(CharacterAnimatorTest, RunSpeedFollowsTheGameAndListsPickAtRandom) {
    float speed = 1.6f;
    // Captures the variable by reference, so the animator sees a new speed the next time it asks.
    animator->runSpeed = [&] { return speed; };
    character->OnLanding.Invoke(nullptr);
    EXPECT_FLOAT_EQ(anim->State("run")->speed, 1.6f) << "the queued run is at the game's speed";
    speed = 2.0f;
    // Starting the run again picks up the new speed, with no landing in between.
    animator->BackToRunning();
    EXPECT_FLOAT_EQ(anim->State("run")->speed, 2.0f);

    animator->set.jump = {"jump", "hangtime"};
    // A fixed seed makes the picks the same on every run of the test.
    Random::InitState(7);
    std::set<std::string> seen;
    // Enough draws to see both clips: with even odds, one of the two would be missing about twice
    // in a million tries.
    for (int i = 0; i < 20; ++i) {
        character->OnJump.Invoke();
        seen.insert(animator->currentClip());
    }
    EXPECT_EQ(seen, (std::set<std::string>{"jump", "hangtime"}));
}

TEST_F(CharacterAnimatorTest, ARideStartingOrEndingMidRunSwapsTheStrideForTheBoardStance) {
    helmet = true;
    // No event is fired. One frame is enough because the animator itself checks for a ride while
    // the stride plays.
    Step(1, kAnimDt);
    EXPECT_EQ(animator->currentClip(), "hoverRun");
    EXPECT_NEAR(FadeIn("hoverRun"), CharacterAnimator::kRideFade, kAnimDt * 1.5);
    character->OnLanding.Invoke(nullptr);
    ASSERT_EQ(anim->queuedCount(), 1u);
    EXPECT_NEAR(QueuedFadeIn("hoverRun"), CharacterAnimator::kHelmetLandRunFade, kAnimDt * 1.5)
        << "a landing on the board goes back to the board's stance";

    // The ride ends in the air: the jump plays on, and its landing queues the stride.
    character->OnJump.Invoke();
    // The jump may be picked from several variants, so its name is remembered rather than assumed.
    const std::string jump = animator->currentClip();
    helmet = false;
    Step(1, kAnimDt);
    // The change of stance applies to the stride only; swapping here would cut the jump short in
    // mid-air.
    EXPECT_EQ(animator->currentClip(), jump);
    character->OnLanding.Invoke(nullptr);
    EXPECT_NEAR(QueuedFadeIn("run"), CharacterAnimator::kLandRunFade, kAnimDt * 1.5);
}

TEST_F(CharacterAnimatorTest, WithTheHelmetJumpsUseAHoverPairAndRollsFadeBackSlower) {
    helmet = true;
    // Each entry pairs a jump with its hangtime. A clip other than the usual hangtime is used so
    // that the check below can tell them apart.
    animator->set.hoverJump = {{"jump", "idleLook"}};
    character->OnJump.Invoke();
    character->OnHangtime.Invoke();
    EXPECT_EQ(animator->currentClip(), "idleLook") << "the hangtime half of the pair chosen at the jump";

    character->OnLanding.Invoke(nullptr);
    EXPECT_EQ(animator->currentClip(), "land");
    // Twice the 0.05 s that a landing takes without the helmet.
    EXPECT_NEAR(FadeIn("land"), 0.1, kAnimDt * 1.5);

    character->isRolling = true;
    character->OnRoll.Invoke();
    // Without the helmet the same fade back from a roll takes 0.1 s.
    EXPECT_NEAR(QueuedFadeIn("hoverRun"), 0.2, kAnimDt * 1.5) << "back onto the board";
}

TEST_F(CharacterAnimatorTest, DisablingHandsRollsBackToTheRunCoreAndStopsListening) {
    // While the animator is active it ends rolls with their clip. Once disabled it no longer
    // watches the clip, so the character has to end them itself or a roll would go on without end.
    EXPECT_FALSE(character->endRollByClip);
    animator->gameObject()->SetActive(false);
    EXPECT_TRUE(character->endRollByClip);
    character->OnJump.Invoke();
    // Still the run started in SetUp, so the jump event no longer reaches the animator.
    EXPECT_EQ(animator->currentClip(), "run");
}

} // namespace
