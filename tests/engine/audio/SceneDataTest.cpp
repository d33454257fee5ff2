/*
 * Builds one object tree from JSON and checks that its animation, sound source and filter carry
 * the given fields and start on their own. The clip is registered by name first, then the tree is
 * instantiated, and stepping frames shows that the loaded values also drive playback.
 */
#include "engine/anim/Animation.h"
#include "engine/assets/Prefab.h"
#include "engine/audio/AudioLowPassFilter.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Synth.h"
#include "support/SceneFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace engine;

namespace {

class SceneDataTest : public testing_support::SceneFixture {};

// Animation and audio components built from scene data start as the data says.
TEST_F(SceneDataTest, AnimationAndAudioComponentsLoadTheirFields) {
    // Has to come before InstantiateJson, because the scene data refers to the clip only by this
    // name.
    AudioClip::Register("testHum", Synth::Tone("testHum", 480.0f, 1.0f));
    const auto doc = nlohmann::json::parse(R"({
      "name": "Stage",
      "children": [{"name": "Body", "children": [{"name": "Head"}]}],
      "components": [
        {"type": "Animation", "clips": ["SampleBob"], "clip": "SampleBob"},
        {"type": "AudioSource", "clip": "testHum", "volume": 0.4, "pitch": 1.5, "loop": true,
         "spatialBlend": 0.5, "rolloffMode": "Linear", "maxDistance": 50},
        {"type": "AudioLowPassFilter", "cutoffFrequency": 800}
      ]})");
    GameObject* root = InstantiateJson(doc, "test");
    ASSERT_NE(root, nullptr);
    auto* anim = root->GetComponent<Animation>();
    ASSERT_NE(anim, nullptr);
    EXPECT_TRUE(anim->IsPlaying("SampleBob")); // plays its default clip automatically
    auto* src = root->GetComponent<AudioSource>();
    ASSERT_NE(src, nullptr);
    ASSERT_TRUE(src->clip);
    EXPECT_EQ(src->clip->name(), "testHum");
    EXPECT_TRUE(src->isPlaying()); // play on awake
    EXPECT_FLOAT_EQ(src->volume, 0.4f);
    EXPECT_FLOAT_EQ(src->pitch, 1.5f);
    EXPECT_TRUE(src->loop);
    EXPECT_EQ(src->rolloffMode, AudioRolloffMode::Linear);
    EXPECT_FLOAT_EQ(src->maxDistance, 50.0f);
    // The cutoff is read through the source although the data gives it to the filter, so this also
    // covers the link between two components on one object.
    EXPECT_TRUE(src->lowPassActive());
    EXPECT_FLOAT_EQ(src->lowPassCutoff(), 800.0f);
    Step(10);
    // Ten frames at pitch 1.5 put the clip at 0.25 s.
    EXPECT_NEAR(src->time(), 10.0f / 60.0f * 1.5f, 1e-4f);
    // The expected height is 0.12, nine frames of progress after ten steps, so the animation
    // stands one frame behind the sound.
    EXPECT_NEAR(root->transform().Find("Body")->localPosition().y, 0.2f * 9.0f / 15.0f, 1e-4f);
}

} // namespace
