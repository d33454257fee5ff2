// Laying the shipped catalogue at top speed: time of each frame's track work (laying, the
// contents sequences, the fade-in) and heap allocations per frame once the pools are warm.

#include "AllocCounter.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "game/content/PieceBuilder.h"
#include "game/track/Track.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

struct TrackBenchRunner : game::TrackCharacterLink {
    bool HasCharacterAndCamera() const override { return true; }
    float CharacterZ() const override { return z; }
    float CharacterY() const override { return 0; }
    float CameraZ() const override { return z - 30; }
    void ClearOnTrackPiece() override {}
    float z = 0;
};

void BM_TrackLayingTopSpeed(benchmark::State& state) {
    engine::Log::SetEcho(false);
    engine::Scene::ResetCurrent();
    engine::Engine::ResetForTests();
    std::vector<std::string> errors;
    game::PieceBuilder::Instantiate(game::PieceBuilder::LoadCatalogue(errors));
    if (!errors.empty()) {
        state.SkipWithError(errors.front().c_str());
        return;
    }
    auto& scene = engine::Scene::Current();
    scene.BeginConstruction();
    engine::GameObject* go = scene.CreateGameObject("Track");
    auto* track = go->AddComponent<game::Track>();
    scene.FinishConstruction(go);
    TrackBenchRunner runner;
    track->character = &runner;
    engine::Random::InitState(11);
    track->Restart();
    track->LayTrackPieces(0);

    const float speed = static_cast<float>(state.range(0)); // units per second
    const double dt = 1.0 / 60.0;
    auto frame = [&] {
        runner.z += speed * static_cast<float>(dt);
        track->LayTrackPieces(runner.z);
        engine::Engine::Frame(dt);
    };
    for (int i = 0; i < 20000; ++i)
        frame(); // warm the pools: every piece laid several times

    double worstMs = 0.0;
    long long frames = 0;
    const long long allocBefore = bench::AllocationCount();
    bench::ArmAllocationTrace(true);
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        frame();
        const auto t1 = std::chrono::steady_clock::now();
        worstMs = std::max(worstMs, std::chrono::duration<double, std::milli>(t1 - t0).count());
        ++frames;
    }
    bench::ArmAllocationTrace(false);
    // Read before the counters are set: adding one to the map is an allocation of its own.
    const long long allocs = bench::AllocationCount() - allocBefore;
    state.counters["worst_frame_ms"] = worstMs;
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocs) / static_cast<double>(std::max(frames, 1LL));
    state.counters["course_units"] = runner.z;
    engine::Scene::ResetCurrent();
}
// Frames measured: as many as --benchmark_min_time allows (0.2 s in make perf: about 30,000).
BENCHMARK(BM_TrackLayingTopSpeed)->Arg(300)->Arg(600)->Unit(benchmark::kMicrosecond);

} // namespace
