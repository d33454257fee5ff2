// The physics step of a run: one watched trigger capsule running through 300 colliders on the
// course, with 3,000 pooled colliders parked at y = -1000; and one CharacterController::Move on
// ground with a ramp and a roof ahead; and the runner's shadow ray, 41 units straight down from
// above the ground along the course. Each reports heap allocations per iteration, which must be 0.

#include "AllocCounter.h"
#include "engine/assets/LayerNames.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Singletons.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

#include <benchmark/benchmark.h>

namespace {

using engine::Vector3;

engine::BoxCollider* Box(Vector3 pos, Vector3 size, int layer, bool trigger, Vector3 euler = {0, 0, 0}) {
    engine::GameObject* go = engine::Scene::Current().CreateGameObject("box");
    go->SetLayer(layer);
    go->transform().SetPosition(pos);
    go->transform().SetEulerAngles(euler);
    auto* b = go->AddComponent<engine::BoxCollider>();
    b->SetSize(size);
    b->SetIsTrigger(trigger);
    return b;
}

void FreshWorld() {
    engine::Log::SetEcho(false);
    engine::Scene::ResetCurrent();
    engine::ResetSingletons();
}

constexpr float kCourse = 3000.0f;

void BuildCourse() {
    const int hit = engine::LayerNames::NameToLayer("Hit");
    // Pooled pieces and coins waiting out of sight.
    for (int i = 0; i < 3000; ++i)
        Box({float(i % 3) * 20.0f - 20.0f, -1000.0f, float(i) * 2.0f}, {2, 2, 2}, 0, i % 2 == 0);
    // The laid course: ground slabs, coins and obstacle hit boxes.
    for (int i = 0; i < 300; ++i) {
        const float z = float(i) * kCourse / 300.0f;
        switch (i % 3) {
        case 0:
            Box({0, -1, z}, {60, 2, kCourse / 300.0f}, 0, false);
            break;
        case 1:
            Box({float(i % 9) * 5.0f - 20.0f, 3, z}, {2, 2, 2}, 0, true);
            break;
        default:
            Box({float(i % 7) * 6.0f - 18.0f, 6, z}, {8, 12, 20}, hit, false);
            break;
        }
    }
}

void BM_PhysicsStep(benchmark::State& state) {
    FreshWorld();
    BuildCourse();
    engine::GameObject* player = engine::Scene::Current().CreateGameObject("Player");
    player->AddComponent<engine::Rigidbody>()->isKinematic = true;
    auto* capsule = player->AddComponent<engine::CapsuleCollider>();
    capsule->SetIsTrigger(true);
    capsule->SetRadius(3.0f);
    capsule->SetHeight(10.0f);
    capsule->SetCenter({0, 5, 0});
    float z = 0.0f;
    // Warm up: the pair list and query buffers reach their working size.
    for (int i = 0; i < 2000; ++i) {
        z = z + 12.0f > kCourse ? 0.0f : z + 12.0f;
        player->transform().SetPosition({0, 0, z});
        engine::Physics::Step();
    }
    long long allocs = 0, steps = 0;
    for (auto _ : state) {
        z = z + 12.0f > kCourse ? 0.0f : z + 12.0f; // flight speed at 30 frames per second
        player->transform().SetPosition({0, 0, z});
        const long long before = bench::AllocationCount();
        engine::Physics::Step();
        allocs += bench::AllocationCount() - before;
        ++steps;
    }
    state.counters["allocs_per_step"] = steps ? double(allocs) / double(steps) : 0.0;
    state.counters["colliders"] = double(engine::Physics::colliderCount());
    FreshWorld();
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond);

void BM_CharacterMove(benchmark::State& state) {
    FreshWorld();
    BuildCourse();
    engine::GameObject* go = engine::Scene::Current().CreateGameObject("Character");
    go->SetLayer(engine::LayerNames::NameToLayer("Player"));
    auto* cc = go->AddComponent<engine::CharacterController>();
    cc->radius = 2.0f;
    cc->height = 10.0f;
    cc->center = {0, 5, 0};
    cc->stepOffset = 3.0f;
    go->transform().SetPosition({0, 0.05f, 0});
    engine::Physics::SyncTransforms();
    float vy = 0.0f;
    const auto move = [&] {
        vy = cc->isGrounded() ? -0.5f : vy - 200.0f / 60.0f;
        cc->Move({0, vy / 60.0f, 200.0f / 60.0f});
        if (go->transform().position().z > kCourse - 10.0f) go->transform().SetPosition({0, 0.05f, 0});
    };
    for (int i = 0; i < 200; ++i)
        move();
    long long allocs = 0, moves = 0;
    for (auto _ : state) {
        const long long before = bench::AllocationCount();
        bench::ArmAllocationTrace(true);
        move();
        bench::ArmAllocationTrace(false);
        allocs += bench::AllocationCount() - before;
        ++moves;
    }
    state.counters["allocs_per_move"] = moves ? double(allocs) / double(moves) : 0.0;
    FreshWorld();
}
BENCHMARK(BM_CharacterMove)->Unit(benchmark::kMicrosecond);

void BM_GroundRay(benchmark::State& state) {
    FreshWorld();
    BuildCourse();
    engine::Physics::Step(); // as in a run: the step rebuilds the tree the insertions left deep
    const engine::LayerMask ground = engine::LayerMask::GetMask({"Default"});
    float z = 0.0f;
    long long allocs = 0, rays = 0, found = 0;
    for (auto _ : state) {
        z = z + 3.3f > kCourse ? 0.0f : z + 3.3f;
        engine::RaycastHit hit;
        const long long before = bench::AllocationCount();
        found += engine::Physics::Raycast({2.0f, 1.0f, z}, {0, -1, 0}, hit, 41.0f, ground) ? 1 : 0;
        allocs += bench::AllocationCount() - before;
        ++rays;
    }
    state.counters["allocs_per_ray"] = rays ? double(allocs) / double(rays) : 0.0;
    state.counters["hit_share"] = rays ? double(found) / double(rays) : 0.0;
    FreshWorld();
}
BENCHMARK(BM_GroundRay)->Unit(benchmark::kMicrosecond);

} // namespace
