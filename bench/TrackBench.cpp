// Laying the shipped catalogue at top speed: time of each frame's track work (laying, the
// contents sequences, the fade-in) and heap allocations per frame once the pools are warm.

#include "AllocCounter.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/content/PieceBuilder.h"
#include "game/powerups/Pickups.h"
#include "game/track/Track.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>

namespace {

double ThreadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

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
    // As at boot: the pickups of the pieces find their collaborators here (none in this scene).
    // Without it every pickup waking for the first time searches the whole catalogue for it.
    scene.CreateGameObject("PickupWiring")->AddComponent<game::PickupWiring>();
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
    const long long bulletBefore = bench::BulletAllocationCount();
    bench::ArmAllocationTrace(true);
    // The thread's own CPU time as well: on a loaded machine the wall-clock worst is mostly time
    // spent waiting for a core, and only the CPU time says whether the frame's work was long.
    double worstCpuMs = 0.0;
    int worstLaid = 0;
    for (auto _ : state) {
        const int laidBefore = track->piecesLaid;
        const double c0 = ThreadCpuMs();
        const auto t0 = std::chrono::steady_clock::now();
        frame();
        const auto t1 = std::chrono::steady_clock::now();
        const double cpu = ThreadCpuMs() - c0;
        worstMs = std::max(worstMs, std::chrono::duration<double, std::milli>(t1 - t0).count());
        if (cpu > worstCpuMs) {
            worstCpuMs = cpu;
            worstLaid = track->piecesLaid - laidBefore;
        }
        ++frames;
    }
    bench::ArmAllocationTrace(false);
    // Read before the counters are set: adding one to the map is an allocation of its own.
    const long long allocs = bench::AllocationCount() - allocBefore;
    const long long bulletAllocs = bench::BulletAllocationCount() - bulletBefore;
    state.counters["worst_frame_ms"] = worstMs;
    state.counters["worst_frame_cpu_ms"] = worstCpuMs;
    state.counters["worst_cpu_frame_laid"] = worstLaid; // pieces laid in that frame
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocs) / static_cast<double>(std::max(frames, 1LL));
    state.counters["bullet_allocs_per_frame"] =
        static_cast<double>(bulletAllocs) / static_cast<double>(std::max(frames, 1LL));
    state.counters["course_units"] = runner.z;
    // The broadphase holds every collider once switched on, laid or parked; its periodic rebuild
    // walks them all.
    if (const engine::PhysicsWorld* world = engine::PhysicsWorld::Existing()) {
        state.counters["colliders"] = static_cast<double>(world->colliderCount());
        state.counters["colliders_on"] = static_cast<double>(world->activeCount());
    }
    engine::Scene::ResetCurrent();
}
// Frames measured: as many as --benchmark_min_time allows (0.2 s in make perf: about 30,000).
BENCHMARK(BM_TrackLayingTopSpeed)->Arg(300)->Arg(600)->Unit(benchmark::kMicrosecond);

} // namespace
