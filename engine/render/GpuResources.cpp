/*
 * Collects the ids of destroyed meshes and textures under one mutex until a caller drains them,
 * and holds the callback through which a mesh is uploaded early. Ids are kept only while tracking
 * is on, and switching it off discards those still waiting.
 */
#include "engine/render/GpuResources.h"

#include "engine/render/Mesh.h"

#include <mutex>

namespace engine::gpu {

namespace {
// Models are made on worker threads at start-up, and their scratch meshes die there.
struct State {
    std::mutex lock;
    bool tracking = false;
    std::vector<uint64_t> meshes, textures;
    std::function<void(Mesh&)> upload; // main thread only, like the backend
};
State& S() {
    // Built on first use; C++ makes that initialisation thread-safe, so a worker thread may be the
    // first caller.
    static State s;
    return s;
}
} // namespace

void SetTracking(bool on) {
    std::lock_guard<std::mutex> hold(S().lock);
    S().tracking = on;
    if (!on) {
        S().meshes.clear();
        S().textures.clear();
    }
}
void SetUploader(std::function<void(Mesh&)> upload) {
    S().upload = std::move(upload);
}

void UploadNow(Mesh& mesh) {
    if (!S().upload) return;
    S().upload(mesh);
    // Must follow the upload, which is handed the mesh with its arrays still in place.
    if (!mesh.keepArrays && !mesh.arraysDropped()) mesh.DropArrays();
}

void MeshDestroyed(uint64_t id) {
    std::lock_guard<std::mutex> hold(S().lock);
    if (S().tracking) S().meshes.push_back(id);
}
void TextureDestroyed(uint64_t id) {
    std::lock_guard<std::mutex> hold(S().lock);
    if (S().tracking) S().textures.push_back(id);
}
void TakeDestroyed(std::vector<uint64_t>& meshes, std::vector<uint64_t>& textures) {
    std::lock_guard<std::mutex> hold(S().lock);
    // Appends, so ids already in the caller's lists stay there.
    meshes.insert(meshes.end(), S().meshes.begin(), S().meshes.end());
    textures.insert(textures.end(), S().textures.begin(), S().textures.end());
    S().meshes.clear();
    S().textures.clear();
}

} // namespace engine::gpu
