#include "engine/anim/Animation.h"

#include "support/SceneFixture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

using namespace engine;

namespace {

// Position x of "Body/Arm" goes from `from` to `to` over `length` seconds (two keys: linear).
std::shared_ptr<AnimationClip> Slide(const char* name, float from, float to, float length,
                                     WrapMode mode = WrapMode::Once) {
    auto c = std::make_shared<AnimationClip>(name);
    c->wrapMode = mode;
    c->AddKey("Body/Arm", AnimProperty::localPosition, 0.0f, {from, 0, 0});
    c->AddKey("Body/Arm", AnimProperty::localPosition, length, {to, 0, 0});
    return c;
}

class AnimationTest : public testing_support::SceneFixture {
protected:
    GameObject* rig = Create("Rig");
    GameObject* body = Create("Body", rig);
    GameObject* arm = Create("Arm", body);
    Animation* anim = rig->AddComponent<Animation>();

    float ArmX() const { return arm->transform().localPosition().x; }
    float W(const char* name) { return anim->State(name)->weight; }
};

TEST_F(AnimationTest, ClipLengthIsItsLastKeyAndWrapModesMapTime) {
    auto c = Slide("s", 0, 10, 1.0f);
    c->AddKey("Body", AnimProperty::localScale, 1.5f, {2, 2, 2});
    EXPECT_FLOAT_EQ(c->length(), 1.5f);

    struct Case {
        WrapMode mode;
        float time, expected;
    } cases[] = {
        {WrapMode::Once, 2.0f, 1.5f},       {WrapMode::ClampForever, 9.0f, 1.5f},
        {WrapMode::Loop, 1.75f, 0.25f},     {WrapMode::Loop, 3.0f, 0.0f},
        {WrapMode::PingPong, 1.75f, 1.25f}, {WrapMode::PingPong, 2.0f, 1.0f},
        {WrapMode::PingPong, 3.25f, 0.25f}, {WrapMode::Once, -1.0f, 0.0f},
    };
    for (const auto& k : cases)
        EXPECT_NEAR(c->WrapTime(k.time, k.mode), k.expected, 1e-5f) << EnumName(k.mode) << " at " << k.time;
}

TEST_F(AnimationTest, ParsesClipFilesReportingBadEntries) {
    const char* text = R"({
      "name": "wave", "wrapMode": "PingPong",
      "curves": [
        {"path": "Body/Arm", "property": "localPosition", "interpolation": "linear",
         "keys": [[0, 0, 0, 0], [0.5, 4, 0, 0], [1.0, 0, 0, 0]]},
        {"path": "Body", "property": "colour", "keys": [[0, 1, 1, 1]]},
        {"path": "Body", "property": "localEulerAngles", "keys": [[0, 0, 0, 0], [-1, 0, 0, 0], [0.8, 0, 90, 0], "x"]}
      ]})";
    auto clip = AnimationClip::Parse(text, "file", "\"Animations/file\"");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name, "wave");
    EXPECT_EQ(clip->wrapMode, WrapMode::PingPong);
    ASSERT_EQ(clip->curves().size(), 2u);
    EXPECT_FLOAT_EQ(clip->length(), 1.0f);
    // Linear, not smoothed: a quarter of the way to the middle key is a quarter of its value.
    EXPECT_NEAR(clip->curves()[0].curve.Evaluate(0.125f).x, 1.0f, 1e-5f);
    EXPECT_TRUE(log.Contains("\"Animations/file\" curve 1: field \"property\""));
    EXPECT_TRUE(log.Contains("\"Animations/file\" curve 2 key 1"));
    EXPECT_TRUE(log.Contains("\"Animations/file\" curve 2 key 3"));

    EXPECT_FALSE(AnimationClip::Parse("[1, 2]", "x", "x"));
    EXPECT_FALSE(AnimationClip::Parse("{\"curves\": 3}", "x", "x"));
    EXPECT_FALSE(AnimationClip::Parse("{not json", "x", "x"));
}

TEST_F(AnimationTest, LoadsClipsByNameFromTheDataDirectoryAndReportsAMissingFileOnce) {
    auto bob = AnimationClip::Load("SampleBob");
    ASSERT_TRUE(bob);
    EXPECT_EQ(bob, AnimationClip::Load("SampleBob")); // shared, read once
    EXPECT_EQ(bob->wrapMode, WrapMode::Loop);
    EXPECT_FLOAT_EQ(bob->length(), 0.5f);

    EXPECT_FALSE(AnimationClip::Load("NoSuchClip"));
    EXPECT_FALSE(AnimationClip::Load("NoSuchClip"));
    EXPECT_EQ(log.Count(LogLevel::Error), 1);

    // Scene data names the clips; they are loaded when the component is created.
    scene().BeginConstruction();
    GameObject* other = Create("Other");
    Create("Head", Create("Body", other));
    auto* a = other->AddComponent<Animation>();
    a->clips = {"SampleBob"};
    scene().FinishConstruction(other);
    ASSERT_TRUE(a->State("SampleBob"));
    EXPECT_TRUE(a->Play("SampleBob"));
    Step(1 + 15); // the first frame shows time 0, then a quarter second
    EXPECT_NEAR(other->transform().Find("Body")->localPosition().y, 0.2f, 1e-4f);
    EXPECT_NEAR(other->transform().Find("Body/Head")->localEulerAngles().y, 10.0f, 1e-3f);
}

TEST_F(AnimationTest, PlayingClipIsSampledAtItsTimeEachFrame) {
    auto c = Slide("slide", 0, 10, 1.0f);
    c->AddKey("Body", AnimProperty::localEulerAngles, 0.0f, {0, 0, 0});
    c->AddKey("Body", AnimProperty::localEulerAngles, 1.0f, {0, 90, 0});
    anim->AddClip(c);
    ASSERT_TRUE(anim->Play("slide"));
    Step(1);
    EXPECT_FLOAT_EQ(ArmX(), 0.0f);
    Step(30);
    EXPECT_NEAR(anim->State("slide")->time, 0.5f, 1e-5f);
    EXPECT_NEAR(anim->State("slide")->normalizedTime(), 0.5f, 1e-5f);
    EXPECT_NEAR(ArmX(), 5.0f, 1e-4f);
    EXPECT_NEAR(body->transform().localEulerAngles().y, 45.0f, 1e-3f);

    // A clip that plays once ends on its last pose and stops.
    Step(30);
    EXPECT_NEAR(ArmX(), 10.0f, 1e-4f);
    EXPECT_FALSE(anim->IsPlaying("slide"));
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_FLOAT_EQ(anim->State("slide")->time, 0.0f);
    Step(5);
    EXPECT_NEAR(ArmX(), 10.0f, 1e-4f);
}

TEST_F(AnimationTest, SpeedScalesTheTimeToTheEnd) {
    anim->AddClip(Slide("slide", 0, 10, 1.0f));
    struct Case {
        float speed;
        int framesToEnd;
    } cases[] = {{1.0f, 60}, {2.0f, 30}, {0.5f, 120}};
    for (const auto& k : cases) {
        anim->State("slide")->speed = k.speed;
        anim->Play("slide");
        Step(1); // shows time 0
        Step(k.framesToEnd - 1);
        EXPECT_TRUE(anim->IsPlaying("slide")) << "speed " << k.speed;
        Step(1);
        EXPECT_FALSE(anim->IsPlaying("slide")) << "speed " << k.speed;
    }
    // Paused game clock, frozen clip.
    anim->State("slide")->speed = 1.0f;
    anim->Play("slide");
    Step(11);
    Time::SetTimeScale(0.0f);
    Step(30);
    EXPECT_NEAR(ArmX(), 10.0f / 6.0f, 1e-4f);
}

TEST_F(AnimationTest, NormalizedTimeAndSampleShowAPoseWithoutPlaying) {
    anim->AddClip(Slide("slide", 0, 10, 2.0f));
    // Show frame 0 of a clip and leave it stopped (how set pieces rewind their clip).
    arm->transform().SetLocalPosition({7, 0, 0});
    anim->Play("slide");
    AnimationState* s = anim->State("slide");
    s->time = 0.0f;
    anim->Sample();
    s->enabled = false;
    EXPECT_FLOAT_EQ(ArmX(), 0.0f);
    Step(10);
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_FLOAT_EQ(ArmX(), 0.0f);

    anim->Play("slide");
    s->SetNormalizedTime(0.25f);
    EXPECT_FLOAT_EQ(s->time, 0.5f);
    anim->Sample();
    EXPECT_NEAR(ArmX(), 2.5f, 1e-4f);
}

class Starter : public Behaviour {
public:
    Animation* anim = nullptr;
    Transform* watched = nullptr;
    std::vector<float> seenInLateUpdate;
    void Start() override {
        StartCoroutine([](Animation* a) -> Sequence {
            co_await NextFrame();
            co_await NextFrame();
            a->Play("raise");
        }(anim));
    }
    void LateUpdate() override { seenInLateUpdate.push_back(watched->localPosition().x); }
};

TEST_F(AnimationTest, ClipStartedByASequenceIsAppliedInThatFrame) {
    anim->AddClip(Slide("raise", 5, 9, 1.0f));
    auto* st = Create("starter")->AddComponent<Starter>();
    st->anim = anim;
    st->watched = &arm->transform();
    Step(4);
    // Frame 1 starts the sequence and passes its first wait; frame 2 plays the clip, and the
    // LateUpdate of that same frame sees its first pose.
    ASSERT_EQ(st->seenInLateUpdate.size(), 4u);
    EXPECT_FLOAT_EQ(st->seenInLateUpdate[0], 0.0f);
    EXPECT_FLOAT_EQ(st->seenInLateUpdate[1], 5.0f);
    EXPECT_NEAR(st->seenInLateUpdate[2], 5.0f + 4.0f / 60.0f, 1e-4f);
}

TEST_F(AnimationTest, CrossFadeMovesWeightsLinearlyOverTheFadeTime) {
    anim->AddClip(Slide("a", 0, 0, 1.0f, WrapMode::Loop));
    anim->AddClip(Slide("b", 10, 10, 1.0f, WrapMode::Loop));
    anim->Play("a");
    Step(5);
    ASSERT_TRUE(anim->CrossFade("b", 0.5f));
    Step(1); // the fade starts in this frame
    EXPECT_FLOAT_EQ(W("a"), 1.0f);
    EXPECT_FLOAT_EQ(W("b"), 0.0f);
    for (int k = 1; k <= 29; ++k) {
        Step(1);
        const float f = k / 30.0f;
        ASSERT_NEAR(W("b"), f, 1e-4f) << "frame " << k;
        ASSERT_NEAR(W("a"), 1.0f - f, 1e-4f) << "frame " << k;
        ASSERT_NEAR(ArmX(), 10.0f * f, 1e-3f) << "frame " << k;
    }
    Step(1);
    EXPECT_FALSE(anim->IsPlaying("a"));
    EXPECT_FLOAT_EQ(W("b"), 1.0f);
    EXPECT_FLOAT_EQ(ArmX(), 10.0f);
}

TEST_F(AnimationTest, CrossFadeFromNothingBlendsFromTheRestPose) {
    arm->transform().SetLocalPosition({2, 0, 0});
    anim->AddClip(Slide("b", 10, 10, 1.0f, WrapMode::Loop));
    anim->CrossFade("b", 0.5f);
    Step(1 + 15);
    EXPECT_NEAR(ArmX(), 6.0f, 1e-3f);
}

TEST_F(AnimationTest, QueuedClipStartsWhenTheCurrentOneEnds) {
    anim->AddClip(Slide("roll", 0, 3, 0.5f));
    anim->AddClip(Slide("run", 20, 40, 1.0f, WrapMode::Loop));
    anim->Play("roll");
    ASSERT_TRUE(anim->PlayQueued("run"));
    EXPECT_EQ(anim->queuedCount(), 1u);
    Step(1 + 29);
    EXPECT_TRUE(anim->IsPlaying("roll"));
    EXPECT_FALSE(anim->IsPlaying("run"));
    Step(1); // roll reaches 0.5 s
    EXPECT_FALSE(anim->IsPlaying("roll"));
    EXPECT_TRUE(anim->IsPlaying("run"));
    EXPECT_NEAR(anim->State("run")->time, 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(ArmX(), 20.0f);

    // Behind a looping clip, the queue waits for the end of the current round.
    anim->PlayQueued("roll");
    Step(59);
    EXPECT_TRUE(anim->IsPlaying("run"));
    Step(1);
    EXPECT_TRUE(anim->IsPlaying("roll"));
    EXPECT_FALSE(anim->IsPlaying("run"));

    // Play drops what was queued; with nothing playing a queued clip starts at once.
    anim->PlayQueued("run");
    anim->Play("roll");
    EXPECT_EQ(anim->queuedCount(), 0u);
    anim->Stop();
    anim->PlayQueued("run");
    EXPECT_TRUE(anim->IsPlaying("run"));
}

TEST_F(AnimationTest, QueuedCrossFadeLeavesTheEndingClipsLastPose) {
    anim->AddClip(Slide("land", 0, 2, 0.5f));
    anim->AddClip(Slide("run", 10, 10, 1.0f, WrapMode::Loop));
    anim->Play("land");
    anim->CrossFadeQueued("run", 0.2f);
    Step(1 + 30); // land ends; the fade to run begins
    Step(6);      // 0.1 s into a 0.2 s fade: halfway from land's last pose (2) to run (10)
    EXPECT_NEAR(ArmX(), 6.0f, 0.3f);
    Step(6);
    EXPECT_FALSE(anim->IsPlaying("land"));
    EXPECT_FLOAT_EQ(ArmX(), 10.0f);
}

TEST_F(AnimationTest, MissingClipNamesAreLoggedOnceAndIgnored) {
    anim->AddClip(Slide("a", 1, 1, 1.0f, WrapMode::Loop));
    anim->Play("a");
    EXPECT_FALSE(anim->Play("jetpack"));
    EXPECT_FALSE(anim->CrossFade("jetpack", 0.2f));
    EXPECT_FALSE(anim->PlayQueued("jetpack"));
    EXPECT_TRUE(anim->IsPlaying("a"));
    EXPECT_FALSE(anim->IsPlaying("jetpack"));
    int mentions = 0;
    for (const auto& e : log.entries())
        mentions += e.text.find("\"jetpack\"") != std::string::npos;
    EXPECT_EQ(mentions, 1);
    Step(2);
    EXPECT_FLOAT_EQ(ArmX(), 1.0f);
}

TEST_F(AnimationTest, WaitForClipResumesOnceTheFractionHasPlayed) {
    anim->AddClip(Slide("up", 0, 1, 1.0f));
    auto* host = Create("host")->AddComponent<Starter>(); // only its runner is used
    host->watched = &arm->transform();
    host->anim = anim;
    int resumedAt = -1;
    host->StartCoroutine([](Animation* a, int& at) -> Sequence {
        a->Play("up");
        co_await WaitForClip(a, "up", 0.5f);
        at = static_cast<int>(Time::frameCount());
        co_await WaitForClip(a, "missing", 0.5f); // no such clip: does not hang
        at += 1000;
    }(anim, resumedAt));
    Step(40);
    // Started before frame 1, so frame 1 shows time 0 and frame 31's animation step reaches 0.5 s;
    // sequences run before that step, so the wait sees it in frame 32.
    EXPECT_EQ(resumedAt, 1000 + 32);
}

} // namespace
