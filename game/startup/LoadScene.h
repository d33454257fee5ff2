#pragma once
// The loading screen: loads the main scene "Merge" additively in the background, shows the load
// on a progress bar, and removes itself once the scene is in.

#include "engine/core/Component.h"
#include "engine/sequence/Sequence.h"
#include "game/startup/SceneLoading.h"

#include <memory>

namespace game {

class LoadScene : public engine::Behaviour {
public:
    static inline const char* kMainScene = "Merge";
    /// Raw progress above which the native splash may be stopped.
    static constexpr float kSplashProgress = 0.6f;

    /// The loading screen's widgets (may be absent headless).
    LoadingScreenView* view = nullptr;
    /// The bar's value as last shown, 0..1.
    float slider = 0.0f;
    std::shared_ptr<AsyncSceneLoad> ao;
    /// Last raw progress read from the load handle.
    float progress = 0.0f;
    bool stopsplash = true;
    /// Set once the main scene has loaded; other code tests it to know loading is over.
    static inline bool finished = false;
    /// Set when the main scene could not be loaded at all (missing, or not valid scene data).
    static inline bool failed = false;

    /// The bar's value for a raw progress: p × 0.5 up to 0.6, then p × 0.5 + (p − 0.6) × 3,
    /// which runs past 1 near the end (the bar clamps it).
    static float MapProgress(float raw);
    /// The mapped value of the current raw progress (not clamped).
    float Progress() const { return MapProgress(progress); }

    void Awake() override;
    void Start() override;
    const char* TypeName() const override { return "LoadScene"; }

private:
    engine::Sequence ProgressSequence();
    void ShowOnBar(float mapped);
};

} // namespace game
