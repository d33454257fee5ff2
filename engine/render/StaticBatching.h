#pragma once
// Static batching: the meshes below one root that never move relative to it (a track piece's
// ground, rails and scenery) are merged into one mesh with a sub-mesh per material, drawn by one
// renderer on a new child "Combined". The piece then costs one draw call per material however
// many parts it has. The original renderers are disabled, not destroyed, so their objects (and
// colliders) stay.

#include "engine/render/Renderer.h"

namespace engine {

class GameObject;

namespace StaticBatching {
/// Merges every enabled MeshRenderer below `root` (active objects only). Returns the combined
/// renderer, or null when there was nothing to merge. Call again after the parts change.
MeshRenderer* Combine(GameObject* root);
} // namespace StaticBatching

} // namespace engine
