#pragma once
// Meshes and textures tell the GL backend when they die, so it can free their GPU copies. Nothing
// is recorded unless a backend is tracking (headless runs keep no list).

#include <cstdint>
#include <vector>

namespace engine::gpu {

void SetTracking(bool on);
void MeshDestroyed(uint64_t id);
void TextureDestroyed(uint64_t id);
/// Moves the ids destroyed since the last call into the given lists.
void TakeDestroyed(std::vector<uint64_t>& meshes, std::vector<uint64_t>& textures);

} // namespace engine::gpu
