// Animation and audio steps of a run's worth of players: 40 rigs of 12 parts each playing a
// looping clip of 24 curves with cross-fades every half second, and 16 looping sound sources on
// the null backend (what headless runs use). Reports time per frame of the two steps.

#include "AllocCounter.h"
#include "engine/anim/Animation.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/Synth.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Singletons.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

std::shared_ptr<engine::AnimationClip> Gait(const char* name, float phase) {
    auto c = std::make_shared<engine::AnimationClip>(name);
    c->wrapMode = engine::WrapMode::Loop;
    for (int p = 0; p < 12; ++p) {
        const std::string path = "Part" + std::to_string(p);
        for (int k = 0; k <= 4; ++k) {
            const float t = 0.2f * k;
            const float s = (k % 2 ? 1.0f : -1.0f) * (phase + p);
            c->AddKey(path, engine::AnimProperty::localEulerAngles, t, {s * 3.0f, 0, s});
            c->AddKey(path, engine::AnimProperty::localPosition, t, {0, 0.1f * s, 0});
        }
    }
    return c;
}

void BM_AnimationAndAudioFrame(benchmark::State& state) {
    engine::Log::SetEcho(false);
    engine::Scene::ResetCurrent();
    engine::ResetSingletons();
    engine::Engine::ResetForTests();
    auto& scene = engine::Scene::Current();
    auto run = Gait("run", 0.0f), jump = Gait("jump", 0.5f);
    std::vector<engine::Animation*> anims;
    for (int r = 0; r < 40; ++r) {
        engine::GameObject* root = scene.CreateGameObject("Rig" + std::to_string(r));
        for (int p = 0; p < 12; ++p)
            scene.CreateGameObject("Part" + std::to_string(p), &root->transform());
        auto* a = root->AddComponent<engine::Animation>();
        a->AddClip(run);
        a->AddClip(jump);
        a->Play("run");
        anims.push_back(a);
    }
    auto tone = engine::Synth::Tone("hum", 480.0f, 1.0f);
    for (int s = 0; s < 16; ++s) {
        auto* src = scene.CreateGameObject("Sound" + std::to_string(s))->AddComponent<engine::AudioSource>();
        src->clip = tone;
        src->loop = true;
        src->pitch = 0.8f + 0.02f * s;
        src->Play();
    }
    // The scene's first frame is its start, not a steady frame: every behaviour joins the update
    // list and starts, and the audio system is made on its first step. The game pays that at load.
    engine::Engine::Frame(1.0 / 60.0);
    int frame = 0;
    long long allocs = 0;
    long long frames = 0;
    for (auto _ : state) {
        const long long before = bench::AllocationCount();
        bench::ArmAllocationTrace(true);
        // The cross-fades are counted too: in a run the character starts them inside its frame.
        if (++frame % 30 == 0)
            for (size_t i = 0; i < anims.size(); ++i)
                anims[i]->CrossFade((frame / 30 + i) % 2 ? "jump" : "run", 0.15f);
        engine::Engine::Frame(1.0 / 60.0);
        bench::ArmAllocationTrace(false);
        allocs += bench::AllocationCount() - before;
        ++frames;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["allocs_per_frame"] =
        frames ? static_cast<double>(allocs) / static_cast<double>(frames) : 0.0;
    engine::Scene::ResetCurrent();
    engine::ResetSingletons();
    engine::Engine::ResetForTests();
}
// Replaying loaded one-shot clips on their (pooled) sources through the loopback device: the
// common case of effects played again and again during a run must not touch the heap.
void BM_AudioReplay(benchmark::State& state) {
    engine::Log::SetEcho(false);
    engine::Scene::ResetCurrent();
    engine::ResetSingletons();
    engine::Engine::ResetForTests();
    engine::AudioSystem::Instance().OpenLoopback();
    auto& scene = engine::Scene::Current();
    auto blip = engine::Synth::Tone("blip", 880.0f, 0.05f);
    std::vector<engine::AudioSource*> sources;
    for (int s = 0; s < 8; ++s) {
        auto* src = scene.CreateGameObject("Fx" + std::to_string(s))->AddComponent<engine::AudioSource>();
        src->clip = blip;
        src->playOnAwake = false;
        src->Play();
        sources.push_back(src);
    }
    engine::Engine::StepFrames(10);
    long long allocs = 0, frames = 0;
    size_t next = 0;
    for (auto _ : state) {
        const long long before = bench::AllocationCount();
        bench::ArmAllocationTrace(true);
        sources[next++ % sources.size()]->Play();
        engine::Engine::Frame(1.0 / 60.0);
        bench::ArmAllocationTrace(false);
        allocs += bench::AllocationCount() - before;
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        frames ? static_cast<double>(allocs) / static_cast<double>(frames) : 0.0;
    engine::Scene::ResetCurrent();
    engine::ResetSingletons();
}
BENCHMARK(BM_AudioReplay)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_AnimationAndAudioFrame)->Unit(benchmark::kMicrosecond);

} // namespace
