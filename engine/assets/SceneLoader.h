#pragma once
// Scenes are loaded additively and spread over frames: each frame builds a few root objects, so a
// loading screen can show progress. The scene file is "Scenes/<name>" under the data directory.

#include <functional>
#include <memory>
#include <string>

namespace engine {

class AsyncOperation {
public:
    /// 0..1; reaches 1 in the frame the last object is built.
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    /// False when the scene file could not be read (isDone is then true at once).
    bool succeeded() const { return ok_; }
    const std::string& sceneName() const { return name_; }
    /// Called once, on the main thread, at the end of the frame the load finished.
    std::function<void(AsyncOperation&)> completed;

private:
    friend class SceneLoader;
    friend struct SceneLoaderStep;
    std::string name_;
    float progress_ = 0.0f;
    bool done_ = false;
    bool ok_ = true;
};

class SceneLoader {
public:
    /// Starts loading; the work happens at the end of the following frames.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
    /// Loads at once (tools and tests).
    static bool LoadScene(const std::string& name);
    /// Roots built per frame by asynchronous loads.
    static void SetObjectsPerFrame(int n);
    /// Loads still in progress.
    static int pending();
};

} // namespace engine
