/*
 * Works out a world-space box for a renderer and declares its fields to the scene loader. The box
 * is computed from the object's transform at each call, so nothing needs refreshing when the
 * object moves.
 */
#include "game/track/RenderSeam.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/GameObject.h"

namespace game {

void MeshRenderer::WorldBounds(engine::Vector3& min, engine::Vector3& max) const {
    const engine::Transform& t = gameObject()->transform();
    const engine::Vector3 half = localBoundsSize * 0.5f;
    // The box starts inside out, so the first corner replaces both ends.
    min = engine::Vector3(INFINITY);
    max = engine::Vector3(-INFINITY);
    // The bits of i pick the sign on each axis: i = 5 is binary 101, giving +x, -y, +z. All eight
    // corners are needed because under a rotation any of them can become an extreme.
    for (int i = 0; i < 8; ++i) {
        const engine::Vector3 corner =
            localBoundsCenter + engine::Vector3((i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y,
                                                (i & 4) ? half.z : -half.z);
        const engine::Vector3 w = t.TransformPoint(corner);
        min = glm::min(min, w);
        max = glm::max(max, w);
    }
}

static const bool kRegistered =
    engine::ComponentRegistry::Declare<MeshRenderer>("TrackMeshRenderer")
        .Field("rendererEnabled", &MeshRenderer::rendererEnabled)
        .Field("boundsCenter", &MeshRenderer::localBoundsCenter)
        .Field("boundsSize", &MeshRenderer::localBoundsSize)
        .Setter<std::vector<std::string>>("materials",
                                          [](MeshRenderer& r, const std::vector<std::string>& names) {
                                              // Replaces the list instead of adding to it. Each
                                              // name gets a new Material, so two renderers naming
                                              // the same one do not share a pointer.
                                              r.sharedMaterials.clear();
                                              for (const std::string& n : names)
                                                  r.sharedMaterials.push_back(std::make_shared<Material>(n));
                                          });

} // namespace game
