#pragma once
// The slice of the render data model the track needs: a mesh renderer with an enable switch, a
// list of named materials and world bounds. It works headless. engine/render now has the real
// MeshRenderer and Material; until the track moves over to them (the builder must then attach
// meshes and materials in code, as scene data cannot name them yet), this stand-in is declared to
// the scene loader as "TrackMeshRenderer" so it does not shadow the engine's "MeshRenderer".

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <memory>
#include <string>
#include <vector>

namespace game {

struct Material {
    explicit Material(std::string n) : name(std::move(n)) {}
    std::string name;
};
using MaterialPtr = std::shared_ptr<Material>;

class MeshRenderer : public engine::Component {
public:
    const char* TypeName() const override { return "TrackMeshRenderer"; }

    bool rendererEnabled = true;
    /// The materials the renderer draws with, shared with the track's material lists.
    std::vector<MaterialPtr> sharedMaterials;
    /// Box in the object's local space that encloses the mesh.
    engine::Vector3 localBoundsCenter{0.0f};
    engine::Vector3 localBoundsSize{1.0f};

    void SetMaterials(std::vector<MaterialPtr> list) { sharedMaterials = std::move(list); }
    /// Axis-aligned world box (min, max) of the local box's eight corners.
    void WorldBounds(engine::Vector3& min, engine::Vector3& max) const;
};

} // namespace game
