#include "engine/render/GpuResources.h"

namespace engine::gpu {

namespace {
struct State {
    bool tracking = false;
    std::vector<uint64_t> meshes, textures;
};
State& S() {
    static State s;
    return s;
}
} // namespace

void SetTracking(bool on) {
    S().tracking = on;
    if (!on) {
        S().meshes.clear();
        S().textures.clear();
    }
}
void MeshDestroyed(uint64_t id) {
    if (S().tracking) S().meshes.push_back(id);
}
void TextureDestroyed(uint64_t id) {
    if (S().tracking) S().textures.push_back(id);
}
void TakeDestroyed(std::vector<uint64_t>& meshes, std::vector<uint64_t>& textures) {
    meshes.insert(meshes.end(), S().meshes.begin(), S().meshes.end());
    textures.insert(textures.end(), S().textures.begin(), S().textures.end());
    S().meshes.clear();
    S().textures.clear();
}

} // namespace engine::gpu
