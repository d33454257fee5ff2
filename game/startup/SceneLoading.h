#pragma once
// How the loading screen starts the main scene's asynchronous load and follows it: through a
// SceneLoadService (by default the engine's SceneLoader; tests install their own), whose handle is
// polled once a frame for its raw progress (0..1) and for being done.

#include <memory>
#include <string>

namespace game {

class AsyncSceneLoad {
public:
    virtual ~AsyncSceneLoad() = default;
    virtual float progress() const = 0;
    virtual bool isDone() const = 0;
};

class SceneLoadService {
public:
    virtual ~SceneLoadService() = default;
    /// Begins loading `sceneName` across frames; nullptr when the scene cannot be loaded.
    virtual std::shared_ptr<AsyncSceneLoad> LoadSceneAsync(const std::string& sceneName, bool additive) = 0;
    /// Frees assets nothing references any more (after the loading screen is gone).
    virtual void UnloadUnusedAssets() {}

    /// The service in use: the engine's SceneLoader unless another was installed.
    static SceneLoadService* Current();
    static void SetCurrent(std::shared_ptr<SceneLoadService> service);
};

/// The loading screen's widgets, as far as the loading logic needs them.
class LoadingScreenView {
public:
    virtual ~LoadingScreenView() = default;
    /// Progress bar value, already clamped to 0..1.
    virtual void SetProgress(float value) = 0;
    /// Releases the background texture once the screen is gone.
    virtual void UnloadBackground() = 0;
};

} // namespace game
