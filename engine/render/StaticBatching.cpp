/*
 * Collects the sub-meshes of the enabled mesh renderers under a root, groups them by material and
 * has MergeMeshes build one mesh in the root's local space. The result goes on a child named
 * "Combined", which is reused if it exists, and the source renderers are then switched off.
 */
#include "engine/render/StaticBatching.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/Primitives.h"

namespace engine {

MeshRenderer* StaticBatching::Combine(GameObject* root) {
    if (!root) return nullptr;
    std::vector<MeshRenderer*> renderers = root->GetComponentsInChildren<MeshRenderer>();
    std::vector<MaterialPtr> materials;
    std::vector<MergePart> parts;
    std::vector<MeshRenderer*> merged;
    const Matrix4 toRoot = root->transform().worldToLocalMatrix();
    for (MeshRenderer* r : renderers) {
        // Skipping "Combined" keeps the output of an earlier call from being merged into itself.
        if (!r->enabled() || !r->mesh || r->sharedMaterials().empty() || r->gameObject()->name == "Combined")
            continue;
        const Matrix4 m = toRoot * r->transform().localToWorldMatrix();
        const int subs = r->mesh->subMeshCount();
        for (int i = 0; i < subs && i < static_cast<int>(r->sharedMaterials().size()); ++i) {
            const MaterialPtr& mat = r->sharedMaterials()[static_cast<size_t>(i)];
            if (!mat) continue;
            int slot = -1;
            // Slots are matched by material pointer, so equal but separate Material objects get
            // separate slots. Materials A, B, A yield slots 0, 1, 0, and the slot number is also
            // the index into the result's material list.
            for (size_t k = 0; k < materials.size(); ++k)
                if (materials[k] == mat) slot = static_cast<int>(k);
            if (slot < 0) {
                slot = static_cast<int>(materials.size());
                materials.push_back(mat);
            }
            parts.push_back({r->mesh.get(), m, i, slot});
        }
        merged.push_back(r);
    }
    if (parts.empty()) return nullptr;
    MeshPtr mesh = MergeMeshes(parts, root->name + " (combined)");
    Transform* existing = root->transform().Find("Combined");
    GameObject* holder =
        existing ? existing->gameObject() : root->scene().CreateGameObject("Combined", &root->transform());
    holder->SetLayer(root->layer());
    auto* out = holder->GetComponent<MeshRenderer>();
    if (!out) out = holder->AddComponent<MeshRenderer>();
    out->mesh = std::move(mesh);
    out->SetSharedMaterials(std::move(materials));
    // Disabled only once the combined renderer is set up; the early return above leaves the
    // sources drawing.
    for (MeshRenderer* r : merged)
        r->SetEnabled(false);
    return out;
}

} // namespace engine
