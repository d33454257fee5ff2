// CPU cost of submitting a frame: 300 distinct meshes and 500 instanced coins in view.
// BM_RenderDrawList builds the draw list only (culling, sorting, batching: what runs on every
// platform); BM_RenderSubmitGL adds the GL calls into an offscreen Mesa context (no swap, no
// read-back), so it includes the driver's CPU side. Both report draw calls and triangles.

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/display/Display.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/Renderer.h"

#include <benchmark/benchmark.h>

namespace {

using namespace engine;

Camera* BuildRenderScene() {
    Scene::ResetCurrent();
    Scene& scene = Scene::Current();
    GameObject* camGo = scene.CreateGameObject("Main Camera");
    camGo->tag = "MainCamera";
    camGo->transform().SetPosition({0, 20, -40});
    camGo->transform().SetRotation(Euler(20, 0, 0));
    Camera* cam = camGo->AddComponent<Camera>();
    auto materials =
        std::vector<MaterialPtr>{MakeMaterial("Ground"), MakeMaterial("Rails"), MakeMaterial("Wall")};
    for (int i = 0; i < 300; ++i) {
        GameObject* go = scene.CreateGameObject("Mesh");
        go->transform().SetPosition({(i % 15) * 3.0f - 21.0f, 0, (i / 15) * 6.0f});
        auto* r = go->AddComponent<MeshRenderer>();
        r->mesh = i % 2 ? Primitives::Box({2, 1, 4}) : Primitives::Cylinder(1, 2, 10);
        r->SetSharedMaterial(materials[static_cast<size_t>(i % 3)]);
    }
    auto coin = Primitives::Cylinder(0.5f, 0.1f, 12, Colors::yellow);
    auto coinMat = MakeMaterial("Coin", Shaders::Lit, Colors::yellow);
    for (int i = 0; i < 500; ++i) {
        GameObject* go = scene.CreateGameObject("Coin");
        go->transform().SetPosition({(i % 3) * 2.5f - 2.5f, 2, i * 0.5f});
        go->transform().SetRotation(Euler(0, 0, 90));
        auto* r = go->AddComponent<MeshRenderer>();
        r->mesh = coin;
        r->SetSharedMaterial(coinMat);
    }
    return cam;
}

void BM_RenderDrawList(benchmark::State& state) {
    Log::SetEcho(false);
    Camera* cam = BuildRenderScene();
    DrawList list;
    uint64_t frame = 0;
    for (auto _ : state) {
        list.Build(*cam, ++frame);
        Renderer::UpdateVisibility(frame);
        benchmark::DoNotOptimize(list.batches().data());
    }
    state.counters["drawCalls"] = list.stats().drawCalls;
    state.counters["triangles"] = list.stats().triangles;
    Scene::ResetCurrent();
}
BENCHMARK(BM_RenderDrawList)->Unit(benchmark::kMicrosecond);

void BM_RenderSubmitGL(benchmark::State& state) {
    Log::SetEcho(false);
    DisplayOptions o;
    o.window.offscreen = true;
    o.window.vsync = false;
    o.frameCap = 0;
    if (!Display::Open(o)) {
        state.SkipWithError("no GLES 3.0 context (SDL offscreen + Mesa)");
        return;
    }
    Camera* cam = BuildRenderScene();
    GlRenderer& gl = *Display::renderer();
    uint64_t frame = 0;
    for (int i = 0; i < 3; ++i) { // uploads happen on the first frames, not in the measured ones
        gl.BeginFrame(540, 960);
        gl.RenderFrame(nullptr, ++frame);
    }
    for (auto _ : state) {
        gl.BeginFrame(540, 960);
        gl.RenderFrame(nullptr, ++frame);
    }
    state.counters["drawCalls"] = gl.stats().drawCalls;
    state.counters["triangles"] = gl.stats().triangles;
    (void)cam;
    Scene::ResetCurrent();
    Display::Close();
}
BENCHMARK(BM_RenderSubmitGL)->Unit(benchmark::kMicrosecond);

} // namespace
