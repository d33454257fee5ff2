/*
 * Requests the main scene in Start, then follows the load handle from a coroutine that wakes once
 * per frame and moves the bar. When the load is done it raises the finished flag, waits one frame
 * and takes the loading screen down. The loading itself sits behind a replaceable service, which
 * defaults to an adapter over the engine's loader.
 */
#include "game/startup/LoadScene.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/SceneLoader.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Singletons.h"
#include "game/meta/KrellSdk.h"

#include <algorithm>

namespace game {
namespace {
// A function-local static is built on first use, so it is ready whichever file's static
// initialisers run first.
std::shared_ptr<SceneLoadService>& ServiceSlot() {
    static std::shared_ptr<SceneLoadService> slot;
    return slot;
}
const bool kResetRegistered = [] {
    engine::RegisterSingletonReset([] {
        ServiceSlot().reset();
        LoadScene::finished = false;
        LoadScene::failed = false;
    });
    return true;
}();
const bool kLoadSceneComponentDeclared = engine::ComponentRegistry::Declare<LoadScene>("LoadScene");

// The engine's loader builds a few root objects of the scene at the end of each frame.
class EngineSceneLoadService : public SceneLoadService {
public:
    struct Load : AsyncSceneLoad {
        // Not null in a handle that was returned, since LoadSceneAsync below checks it first; the
        // two accessors rely on that.
        std::shared_ptr<engine::AsyncOperation> op;
        float progress() const override { return op->progress(); }
        bool isDone() const override { return op->isDone(); }
    };
    // Every scene load of the engine is additive.
    std::shared_ptr<AsyncSceneLoad> LoadSceneAsync(const std::string& sceneName, bool) override {
        auto load = std::make_shared<Load>();
        load->op = engine::SceneLoader::LoadSceneAsync(sceneName);
        // A scene file that is missing or does not parse ends its load at once, unsuccessfully:
        // that is a scene that cannot be loaded, not one that loaded empty.
        if (!load->op || !load->op->succeeded()) return nullptr;
        return load;
    }
};
} // namespace

// Creates the engine-backed service when the slot is empty, so after a reset or
// SetCurrent(nullptr) the next call falls back to it. The slot keeps ownership: the raw pointer
// should not be held across a replacement.
SceneLoadService* SceneLoadService::Current() {
    if (!ServiceSlot()) ServiceSlot() = std::make_shared<EngineSceneLoadService>();
    return ServiceSlot().get();
}
void SceneLoadService::SetCurrent(std::shared_ptr<SceneLoadService> service) {
    ServiceSlot() = std::move(service);
}

float LoadScene::MapProgress(float p) {
    // The two pieces meet at 0.6, where both give 0.3. Beyond it the bar speeds up: 0.7 gives 0.35
    // + 0.3 = 0.65, and 0.8 gives 0.4 + 0.6 = 1, so the bar is already full there. At 1 the result
    // is 1.7, which ShowOnBar clamps.
    return p <= kSplashProgress ? p * 0.5f : p * 0.5f + (p - kSplashProgress) * 3.0f;
}

void LoadScene::ShowOnBar(float mapped) {
    slider = std::clamp(mapped, 0.0f, 1.0f);
    if (view) view->SetProgress(slider);
}

void LoadScene::Awake() {
    ShowOnBar(0.0f);
}

void LoadScene::Start() {
    if (SceneLoadService* service = SceneLoadService::Current())
        ao = service->LoadSceneAsync(kMainScene, true);
    // With no handle the coroutine still runs, but progress reads as 0 and the bar stays empty;
    // the failed flag is what tells this from a slow load.
    if (!ao) {
        engine::Log::Error("The main scene \"", kMainScene, "\" could not be loaded");
        failed = true;
    }
    StartCoroutine(ProgressSequence());
}

engine::Sequence LoadScene::ProgressSequence() {
    while (true) {
        if (ao && ao->isDone()) {
            KrellSdk::Instance().HideSplash();
            // Raised before the yield, so other code can see it while the loading screen still
            // exists.
            finished = true;
            co_await engine::NextFrame();
            // Copied to a local because the component's own members should not be read once its
            // object has been passed to Destroy.
            LoadingScreenView* v = view;
            gameObject()->scene().Destroy(gameObject());
            if (v) v->UnloadBackground();
            // Runs after UnloadBackground, so that whatever the background released can be
            // unloaded as well.
            if (SceneLoadService* service = SceneLoadService::Current()) service->UnloadUnusedAssets();
            co_return;
        }
        progress = ao ? ao->progress() : 0.0f;
        // Compares the raw progress, not the bar's value; exactly 0.6 leaves the flag set.
        if (progress > kSplashProgress) stopsplash = false;
        ShowOnBar(MapProgress(progress));
        co_await engine::NextFrame();
    }
}

} // namespace game
