#include "game/startup/LoadScene.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Singletons.h"
#include "game/startup/PublisherSdkBridge.h"

#include <algorithm>

namespace game {
namespace {
std::shared_ptr<SceneLoadService>& ServiceSlot() {
    static std::shared_ptr<SceneLoadService> slot;
    return slot;
}
const bool kResetRegistered = [] {
    engine::RegisterSingletonReset([] {
        ServiceSlot().reset();
        LoadScene::finished = false;
    });
    return true;
}();
} // namespace

SceneLoadService* SceneLoadService::Current() {
    return ServiceSlot().get();
}
void SceneLoadService::SetCurrent(std::shared_ptr<SceneLoadService> service) {
    ServiceSlot() = std::move(service);
}

float LoadScene::MapProgress(float p) {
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
    if (!ao) engine::Log::Error("The main scene \"", kMainScene, "\" could not be loaded");
    StartCoroutine(ProgressSequence());
}

engine::Sequence LoadScene::ProgressSequence() {
    while (true) {
        if (ao && ao->isDone()) {
            PublisherSdkBridge::Current().HideSplash();
            finished = true;
            co_await engine::NextFrame();
            LoadingScreenView* v = view;
            gameObject()->scene().Destroy(gameObject());
            if (v) v->UnloadBackground();
            if (SceneLoadService* service = SceneLoadService::Current()) service->UnloadUnusedAssets();
            co_return;
        }
        progress = ao ? ao->progress() : 0.0f;
        if (progress > kSplashProgress) stopsplash = false;
        ShowOnBar(MapProgress(progress));
        co_await engine::NextFrame();
    }
}

} // namespace game
