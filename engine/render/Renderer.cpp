/*
 * Enabled renderers join one process-wide list in OnEnable and leave it in OnDisable; listIndex_
 * holds each one's slot, with -1 meaning not listed. Once culling has called MarkSeen with a frame
 * number, UpdateVisibility with that same number turns the marks into visible_ and raises
 * onVisibleChanged where the state flipped. Material slots stay shared until materials() or
 * material() replaces them with copies, and ownMaterials_ remembers which of the two states holds.
 */
#include "engine/render/Renderer.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {
std::vector<Renderer*>& List() {
    static std::vector<Renderer*> list;
    return list;
}
} // namespace

Renderer::~Renderer() {
    // During destruction this call resolves to Renderer's own OnDisable, because the derived part
    // is already gone.
    if (listIndex_ >= 0) OnDisable();
}

const std::vector<Renderer*>& Renderer::All() {
    return List();
}

void Renderer::OnEnable() {
    if (listIndex_ >= 0) return;
    listIndex_ = static_cast<int>(List().size());
    List().push_back(this);
}

void Renderer::OnDisable() {
    if (listIndex_ < 0) return;
    auto& list = List();
    // Swap-remove: the last renderer moves into the freed slot, so removal takes constant time but
    // list order is not kept. Disabling A in [A, B, C] leaves [C, B] with C at index 0. If this is
    // the last entry it overwrites itself, so listIndex_ must be reset after these writes.
    Renderer* last = list.back();
    list[static_cast<size_t>(listIndex_)] = last;
    last->listIndex_ = listIndex_;
    list.pop_back();
    listIndex_ = -1;
    if (visible_) {
        visible_ = false;
        onVisibleChanged.Invoke(false);
    }
}

void Renderer::SetSharedMaterials(std::vector<MaterialPtr> list) {
    materials_ = std::move(list);
    ownMaterials_ = false;
}

void Renderer::SetSharedMaterial(MaterialPtr m) {
    if (materials_.empty())
        materials_.push_back(std::move(m));
    else
        materials_[0] = std::move(m);
    // The next materials() call therefore copies every non-null slot again, including slots that
    // already held own copies.
    ownMaterials_ = false;
}

void Renderer::SetSharedMaterial(size_t index, MaterialPtr m) {
    if (index >= materials_.size()) return;
    materials_[index] = std::move(m);
    ownMaterials_ = false;
}

const std::vector<MaterialPtr>& Renderer::materials() {
    if (!ownMaterials_) {
        for (auto& m : materials_)
            if (m) m = std::make_shared<Material>(*m);
        ownMaterials_ = true;
    }
    return materials_;
}

Material* Renderer::material() {
    const auto& list = materials();
    return list.empty() ? nullptr : list.front().get();
}

Matrix4 Renderer::DrawMatrix() const {
    return transform().localToWorldMatrix();
}

void Renderer::UpdateVisibility(uint64_t frame) {
    // Index loop: a listener may enable or disable renderers (the list may change under us).
    auto& list = List();
    for (size_t i = 0; i < list.size(); ++i) {
        Renderer* r = list[i];
        const bool v = r->seenFrame_ == frame;
        if (v != r->visible_) {
            r->visible_ = v;
            r->onVisibleChanged.Invoke(v);
        }
    }
}

Bounds MeshRenderer::bounds() const {
    if (!mesh) return Bounds(transform().position(), Vector3(0.0f));
    return mesh->bounds().Transformed(transform().localToWorldMatrix());
}

} // namespace engine

namespace engine {
static const bool kMeshRendererDeclared = ComponentRegistry::Declare<MeshRenderer>("MeshRenderer")
                                              .Field("sortingOrder", &MeshRenderer::sortingOrder);
} // namespace engine
