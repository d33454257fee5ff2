#pragma once
// Meshes and textures tell the GL backend when they die, so it can free their GPU copies. Nothing
// is recorded unless a backend is tracking (headless runs keep no list). Safe from any thread.

#include <cstdint>
#include <functional>
#include <vector>

namespace engine {
class Mesh;
}

namespace engine::gpu {

void SetTracking(bool on);
/// The backend's early upload (its GL context current on this thread); none when headless.
void SetUploader(std::function<void(Mesh&)> upload);
/// Uploads `mesh` now when a backend is there, and drops its arrays if it does not keep them;
/// without a backend the mesh is left as it is (headless runs and tests read the arrays).
void UploadNow(Mesh& mesh);
void MeshDestroyed(uint64_t id);
void TextureDestroyed(uint64_t id);
/// Moves the ids destroyed since the last call into the given lists.
void TakeDestroyed(std::vector<uint64_t>& meshes, std::vector<uint64_t>& textures);

} // namespace engine::gpu
