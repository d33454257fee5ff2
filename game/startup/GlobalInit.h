#pragma once
// The start-up object: created first, alive for the whole process. It initialises the publisher
// SDK, loads every static table in dependency order, resolves the named layers, and decides the
// back-home interstitial when the application leaves and regains the foreground.

#include "engine/core/Component.h"

#include <functional>
#include <string>
#include <vector>

namespace game {

/// Engine settings the start-up sequence makes. The volume goes to the engine's listener; the frame
/// rate and surviving scene loads have no engine setting yet, so the values are kept here for the
/// harness and the scene loader to read (or a setter is installed).
struct StartupHost {
    static inline int targetFrameRate = -1;
    static inline float masterVolume = 1.0f;
    static inline std::function<void(int)> setTargetFrameRate;
    static inline std::function<void(float)> setMasterVolume;
    /// Marks an object to survive scene loads.
    static inline std::function<void(engine::GameObject*)> keepAcrossSceneLoads;
    static inline std::vector<engine::GameObject*> persistentObjects;

    static void SetTargetFrameRate(int fps);
    static void SetMasterVolume(float volume);
    static void KeepAcrossSceneLoads(engine::GameObject* go);
    static void Reset();
};

class GlobalInit : public engine::Behaviour {
public:
    static constexpr double kBackHomeMinSinceAdMs = 2000.0; ///< an ad this recent blocks the next one
    static constexpr double kBackHomeMinAwayMs = 20000.0;   ///< time away before a back-home ad

    /// Milliseconds (local clock) when the application last went to the background.
    double pauseTime = 0.0;
    bool canShowBackHomeAd = false;

    struct Step {
        const char* name;
        void (*run)(GlobalInit&);
    };
    /// The start-up steps, in the order they run (later loaders read earlier tables).
    static const std::vector<Step>& Steps();
    /// Runs every step; called when the object is created.
    void RunStartupSteps();

    void Awake() override { RunStartupSteps(); }
    void Start() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;
    const char* TypeName() const override { return "GlobalInit"; }

    /// The back-home rule's two halves, on the injectable wall clock.
    void OnWentToBackground();
    void OnCameBack();
};

} // namespace game
