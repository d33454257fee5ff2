// A run's frame with 400 lent coins: 40 coin lines of 10 coins in three lanes, the runner's trigger
// capsule running through the middle lane at 300 units per second, and each line that falls 100
// units behind handed back and laid again ahead, as the track recycles its pieces. The frame is the
// whole engine frame of a drawn frame (the pool's spin and fade-in pass, the physics step and its
// trigger reports), without the drawing.
// Reports time and heap allocations per frame; with a warm pool a frame must allocate nothing.

#include "AllocCounter.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Singletons.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/track/CoinLine.h"
#include "game/track/CoinPool.h"
#include "game/track/PickupRotate.h"
#include "game/track/TrackObject.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace {

struct CoinBenchRunner : game::CoinRunLink {
    float z = 0;
    engine::Event<float> speedChanged;
    float CharacterZ() const override { return z; }
    float CharacterY() const override { return 0; }
    float CameraZ() const override { return z - 30; }
    float CurrentSpeed() const override { return 300; }
    float LevelSpeed() const override { return 300; }
    float NormalJumpLength(float) const override { return 100; }
    float NormalJumpHeight() const override { return 20; }
    bool IsInFlypackMode() const override { return false; }
    engine::Event<float>& SpeedChanged() override { return speedChanged; }
};

constexpr int kLines = 40;
constexpr float kLineGap = 50.0f; // between consecutive lines along z
constexpr float kLaneX[3] = {-20.0f, 0.0f, 20.0f};

void BM_FrameWith400LentCoins(benchmark::State& state) {
    engine::Log::SetEcho(false);
    engine::Scene::ResetCurrent();
    engine::ResetSingletons();
    engine::Engine::ResetForTests();
    engine::Scene& scene = engine::Scene::Current();

    scene.BeginConstruction();
    engine::GameObject* poolGo = scene.CreateGameObject("CoinPool");
    auto* pool = poolGo->AddComponent<game::CoinPool>(); // the shipped coin prefab
    poolGo->AddComponent<game::CoinLineManager>();
    scene.FinishConstruction(poolGo);
    CoinBenchRunner runner;
    pool->SetRun(&runner);
    // A drawn frame: the pool spins its coins only when frames are drawn.
    engine::Engine::SetSystem(engine::FramePhase::Render, "render", [] {});

    engine::GameObject* player = scene.CreateGameObject("Player");
    player->AddComponent<engine::Rigidbody>()->isKinematic = true;
    auto* capsule = player->AddComponent<engine::CapsuleCollider>();
    capsule->SetIsTrigger(true);
    capsule->SetRadius(2.0f);
    capsule->SetHeight(10.0f);
    capsule->SetCenter({0, 5, 0});

    std::vector<game::CoinLine*> lines;
    for (int i = 0; i < kLines; ++i) {
        engine::GameObject* go = scene.CreateGameObject("Line");
        go->transform().SetPosition({kLaneX[i % 3], 0.0f, float(i) * kLineGap});
        go->AddComponent<game::TrackObject>();
        auto* line = go->AddComponent<game::CoinLine>();
        line->length = 150.0f;
        line->coinSpacing = 15.0f;
        lines.push_back(line);
        go->GetComponent<game::TrackObject>()->Activate();
    }
    const double dt = 1.0 / 60.0;
    float nextLineZ = float(kLines) * kLineGap;
    auto frame = [&] {
        runner.z += 300.0f * float(dt);
        player->transform().SetPosition({0.0f, 0.0f, runner.z});
        for (game::CoinLine* line : lines) {
            engine::Transform& t = line->transform();
            if (t.position().z + line->length + 100.0f >= runner.z) continue;
            auto* track = line->gameObject()->GetComponent<game::TrackObject>();
            track->Deactivate();
            t.SetPosition({t.position().x, 0.0f, nextLineZ});
            nextLineZ += kLineGap;
            track->Activate();
        }
        engine::Engine::Frame(dt);
    };
    for (int i = 0; i < 3000; ++i)
        frame(); // warm: every line laid again several times, buffers at their working size

    long long allocs = 0, frames = 0;
    for (auto _ : state) {
        const long long before = bench::AllocationCount();
        frame();
        allocs += bench::AllocationCount() - before;
        ++frames;
    }
    state.counters["allocs_per_frame"] = frames ? double(allocs) / double(frames) : 0.0;
    state.counters["lent"] = pool->NumberOfActiveCoins();
    state.counters["spinning"] = double(pool->ActiveRotatingPickups().size());
    state.counters["picked"] = pool->coinsPickedUp;
    pool->SetRun(nullptr);
    engine::Scene::ResetCurrent();
    engine::ResetSingletons();
}
BENCHMARK(BM_FrameWith400LentCoins)->Unit(benchmark::kMicrosecond);

} // namespace
