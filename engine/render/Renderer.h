#pragma once
// Renderers draw something with a list of materials. `sharedMaterials` are the materials as
// assigned (usually shared with other renderers); `materials()` gives this renderer its own copies
// on first use, so editing them changes only this renderer. `SetMaterials` assigns a list as is
// (the track's fade swap gives a renderer a new list this way).
//
// Enabled renderers on active objects are kept in one list, so drawing never walks the scene.

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/render/Bounds.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

#include <vector>

namespace engine {

class Camera;

class Renderer : public Component {
public:
    ~Renderer() override;

    const std::vector<MaterialPtr>& sharedMaterials() const { return materials_; }
    void SetSharedMaterials(std::vector<MaterialPtr> list);
    MaterialPtr sharedMaterial() const { return materials_.empty() ? nullptr : materials_.front(); }
    /// Replaces the first material (or adds one to an empty list).
    void SetSharedMaterial(MaterialPtr m);
    /// Replaces material `index` in place (nothing is allocated); out of range does nothing.
    void SetSharedMaterial(size_t index, MaterialPtr m);

    /// This renderer's own copies of its materials (made on the first call).
    const std::vector<MaterialPtr>& materials();
    void SetMaterials(std::vector<MaterialPtr> list) { SetSharedMaterials(std::move(list)); }
    /// This renderer's own copy of its first material, or null without materials.
    Material* material();

    /// World-space box of what it draws.
    virtual Bounds bounds() const = 0;
    /// Visible to some camera in the last rendered frame.
    bool isVisible() const { return visible_; }
    /// Raised when isVisible changes (after a frame was culled).
    Event<bool> onVisibleChanged;

    /// Order among transparent renderers of the same queue (higher draws later).
    int sortingOrder = 0;

    // ---- Drawing (the draw list calls these) ----
    /// What to draw for `camera`; null draws nothing. Particle systems build their quads here.
    virtual const Mesh* DrawMesh(const Camera& camera) = 0;
    virtual Matrix4 DrawMatrix() const;
    /// Culling marks what some camera saw in `frame`; UpdateVisibility then raises the changes once.
    void MarkSeen(uint64_t frame) { seenFrame_ = frame; }
    static void UpdateVisibility(uint64_t frame);

    static const std::vector<Renderer*>& All();
    const char* TypeName() const override { return "Renderer"; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::vector<MaterialPtr> materials_;
    bool ownMaterials_ = false; // materials_ holds this renderer's copies
    bool visible_ = false;
    uint64_t seenFrame_ = 0;
    int listIndex_ = -1;
};

class MeshRenderer : public Renderer {
public:
    MeshPtr mesh;

    Bounds bounds() const override;
    const Mesh* DrawMesh(const Camera&) override { return mesh.get(); }
    const char* TypeName() const override { return "MeshRenderer"; }
};

} // namespace engine
