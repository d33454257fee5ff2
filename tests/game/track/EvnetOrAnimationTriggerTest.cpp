// The animated set piece, built from scene data like a piece's: laying shows frame 0 and moves the
// volume ahead by the run's pace; the runner entering plays the clip at the normalized speed with
// its sound and particles; recycling stops it. Triggers are the physics world's own.

#include "game/track/EvnetOrAnimationTrigger.h"

#include "TrackFixture.h"
#include "engine/anim/Animation.h"
#include "engine/assets/Prefab.h"
#include "engine/audio/Synth.h"
#include "engine/render/ParticleSystem.h"
#include "support/RecordingContracts.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

struct EvnetOrAnimationTriggerPace : game::TrackSpeedLink {
    float MinSpeed() const override { return 150; }
    float CurrentSpeed() const override { return 300; }
};

const char* kSetPiece = R"({
  "name": "Boulder", "position": [0, 0, 1000],
  "components": [
    {"type": "EvnetOrAnimationTrigger", "pairs": [
      {"triggerObject": "Volume", "animClip": "fall", "delay": 0.5, "sound": {"minPitch": 1, "maxPitch": 1}, "pses": ["Dust"]},
      {"triggerObject": "Missing", "animClip": "fall"}
    ]}
  ],
  "children": [
    {"name": "Model", "components": [{"type": "Animation", "playAutomatically": false}],
     "children": [{"name": "Rock", "position": [0, 0, 0]}]},
    {"name": "Volume", "position": [5, 2, 0],
     "components": [{"type": "BoxCollider", "isTrigger": true, "size": [60, 20, 4]}]},
    {"name": "Dust", "components": [{"type": "ParticleSystem", "playOnAwake": false}]}
  ]
})";

const char* kRunner = R"({
  "name": "Runner", "tag": "Player",
  "components": [{"type": "Rigidbody", "isKinematic": true},
                 {"type": "CapsuleCollider", "isTrigger": true, "radius": 1, "height": 4}]
})";

class EvnetOrAnimationTriggerTest : public track_test::TrackFixture {
protected:
    void SetUp() override {
        MakeTrack();
        track->speed = &pace;
        setPiece = engine::InstantiateJson(nlohmann::json::parse(kSetPiece), "test");
        ASSERT_NE(setPiece, nullptr);
        trigger = setPiece->GetComponent<game::EvnetOrAnimationTrigger>();
        anim = setPiece->transform().Find("Model")->gameObject()->GetComponent<engine::Animation>();
        // The clip drops the rock from 10 up to the ground over 2 seconds.
        auto clip = std::make_shared<engine::AnimationClip>("fall");
        clip->AddKey("Rock", engine::AnimProperty::localPosition, 0, {0, 10, 0});
        clip->AddKey("Rock", engine::AnimProperty::localPosition, 2, {0, 0, 0});
        anim->AddClip(clip);
        rock = &setPiece->transform().Find("Model/Rock")->gameObject()->transform();
        volume = &setPiece->transform().Find("Volume")->gameObject()->transform();
        trigger->pairs[0].sound.Clip = engine::Synth::Tone("crash", 440, 0.5f);
        track->sound = &sound;
        dust = setPiece->transform().Find("Dust")->gameObject()->GetComponent<engine::ParticleSystem>();
    }
    engine::GameObject* Runner(engine::Vector3 at) {
        engine::GameObject* go = engine::InstantiateJson(nlohmann::json::parse(kRunner), "test");
        go->transform().SetPosition(at);
        return go;
    }

    EvnetOrAnimationTriggerPace pace;
    engine::GameObject* setPiece = nullptr;
    game::EvnetOrAnimationTrigger* trigger = nullptr;
    engine::Animation* anim = nullptr;
    engine::Transform* rock = nullptr;
    engine::Transform* volume = nullptr;
    testing_support::RecordingContracts::Sound sound;
    engine::ParticleSystem* dust = nullptr;
};

TEST_F(EvnetOrAnimationTriggerTest, LayingShowsFrameZeroAndMovesTheVolumeAhead) {
    ASSERT_NE(trigger->trackObject, nullptr);
    EXPECT_EQ(trigger->pairs[0].anim, anim) << "the first animation below the set piece";
    trigger->trackObject->Activate();
    EXPECT_FLOAT_EQ(rock->localPosition().y, 10.0f);
    EXPECT_FALSE(anim->State("fall")->enabled) << "held on frame 0 until the runner comes";
    // 2 s of clip at the minimum speed plus 0.5 s at the current speed: 300 + 150 ahead.
    EXPECT_FLOAT_EQ(volume->localPosition().z, -450.0f);
    EXPECT_FLOAT_EQ(volume->localPosition().x, 5.0f);
    EXPECT_FLOAT_EQ(volume->localPosition().y, 2.0f);
    Step(30);
    EXPECT_FLOAT_EQ(rock->localPosition().y, 10.0f) << "nothing plays before the runner enters";
}

TEST_F(EvnetOrAnimationTriggerTest, RunnerEnteringPlaysAtTheRunsPaceWithSoundAndParticles) {
    trigger->trackObject->Activate();
    engine::GameObject* other = Runner({0, 2, 400});
    other->tag = "Untagged";
    Step(2);
    EXPECT_FALSE(anim->isPlaying()) << "only the player sets it off";
    other->SetActive(false);

    engine::GameObject* runner = Runner({0, 2, 500}); // the volume is at 1000 - 450 = 550
    Step(1);
    EXPECT_FALSE(anim->isPlaying());
    runner->transform().SetPosition({0, 2, 549});
    Step(1);
    ASSERT_TRUE(anim->IsPlaying("fall"));
    EXPECT_FLOAT_EQ(anim->State("fall")->speed, 2.0f); // 300 / 150
    EXPECT_EQ(sound.clips, std::vector<std::string>{"crash"}) << "through the sound manager";
    EXPECT_TRUE(dust->isPlaying());
    Step(62); // a little over one second of frames at twice the pace: the 2 s clip has ended
    EXPECT_NEAR(rock->localPosition().y, 0.0f, 0.01f);

    // Leaving does nothing; recycling stops it, and the next laying rewinds to frame 0.
    runner->transform().SetPosition({0, 2, 700});
    Step(2);
    trigger->trackObject->Deactivate();
    EXPECT_FALSE(anim->isPlaying());
    trigger->trackObject->Activate();
    EXPECT_FLOAT_EQ(rock->localPosition().y, 10.0f);
}

TEST_F(EvnetOrAnimationTriggerTest, UnknownClipAndMissingAnimationChangeNothing) {
    trigger->pairs[0].animClip = "nope";
    trigger->trackObject->Activate();
    EXPECT_FLOAT_EQ(volume->localPosition().z, 0.0f);
    trigger->trackObject->Deactivate();
    // A runner entering an unknown clip's volume still gets the sound, and nothing breaks.
    Runner({0, 2, 1000});
    Step(1);
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_EQ(sound.clips, std::vector<std::string>{"crash"});
}

} // namespace
