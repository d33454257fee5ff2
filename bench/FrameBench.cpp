// Frame step of a busy scene: 2,000 objects with 3 behaviours each and 500 running sequences.
// Reports time per frame and heap allocations per frame (bench/AllocCounter.h); a steady frame
// must allocate nothing.

#include "AllocCounter.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/sequence/Sequence.h"

#include <benchmark/benchmark.h>

namespace {

class Spinner : public engine::Behaviour {
public:
    void Update() override {
        angle += 90.0f * engine::Time::deltaTime();
        transform().SetLocalRotation(engine::Euler(0, angle, 0));
    }
    float angle = 0.0f;
};

// Advances half a unit in a 1/60 second frame and wraps past 1000, so positions stay bounded
// however many iterations the benchmark runs.
class Mover : public engine::Behaviour {
public:
    void Update() override {
        auto p = transform().localPosition();
        p.z += speed * engine::Time::deltaTime();
        if (p.z > 1000.0f) p.z = 0.0f;
        transform().SetLocalPosition(p);
    }
    float speed = 30.0f;
};

class Counter : public engine::Behaviour {
public:
    void LateUpdate() override { ++frames; }
    long frames = 0;
};

// Never finishes, so each sequence keeps suspending and resuming for as long as the scene lives.
// One round is a quarter-second wait, about 15 frames at 1/60 second, and then one more frame.
engine::Sequence Blink(engine::GameObject* go) {
    for (;;) {
        co_await engine::WaitSeconds(0.25f);
        go->transform().SetLocalScale(engine::Vector3(1.0f));
        co_await engine::NextFrame();
    }
}

void BuildScene() {
    engine::Scene::ResetCurrent();
    engine::Scene& scene = engine::Scene::Current();
    for (int i = 0; i < 2000; ++i) {
        engine::GameObject* go = scene.CreateGameObject("obj");
        go->AddComponent<Spinner>();
        go->AddComponent<Mover>();
        auto* c = go->AddComponent<Counter>();
        // Every fourth object starts a sequence, which gives 500 for 2000 objects. The counters
        // reported by BM_FrameStep are literals, so change them along with these numbers.
        if (i % 4 == 0) c->StartCoroutine(Blink(go));
    }
}

void BM_FrameStep(benchmark::State& state) {
    engine::Log::SetEcho(false);
    BuildScene();
    engine::Engine::StepFrames(5); // settle: pending behaviours join, first waits begin
    long long allocs = 0;
    long long frames = 0;
    for (auto _ : state) {
        // Reading the count right around the frame leaves out the allocations of building and
        // settling the scene.
        const long long before = bench::AllocationCount();
        engine::Engine::Frame(1.0 / 60.0);
        allocs += bench::AllocationCount() - before;
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        frames ? static_cast<double>(allocs) / static_cast<double>(frames) : 0.0;
    state.counters["objects"] = 2000;
    state.counters["sequences"] = 500;
    // Drops the scene so that its objects do not carry over into the next benchmark in the same
    // process.
    engine::Scene::ResetCurrent();
}
BENCHMARK(BM_FrameStep)->Unit(benchmark::kMicrosecond);

} // namespace

// Defines main for the whole benchmark binary, so the other benchmark sources only register their
// functions and must not repeat it.
BENCHMARK_MAIN();
