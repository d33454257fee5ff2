/*
 * Turns a set of renderers into sorted, merged draw calls for one camera. Build filters and culls
 * the renderers, makes an item per drawn sub-mesh and material, sorts indices to those items, then
 * walks them in order to fill the batches and the instance matrices side by side. The results stay
 * valid until the next Build, which empties the buffers first, and the raw mesh and material
 * pointers must outlive their use.
 */
#include "engine/render/DrawList.h"

#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"

#include <algorithm>

namespace engine {

void DrawList::Build(const Camera& camera, uint64_t frame) {
    Build(camera, Renderer::All(), frame);
}

void DrawList::Build(const Camera& camera, const std::vector<Renderer*>& renderers, uint64_t frame) {
    items_.clear();
    order_.clear();
    batches_.clear();
    matrices_.clear();
    stats_ = RenderStats();
    opaqueEnd_ = 0;

    const Frustum frustum = camera.frustum();
    const Matrix4 view = camera.worldToCameraMatrix();
    for (Renderer* r : renderers) {
        if (!r || !r->isActiveAndEnabled()) continue;
        // The layer number picks one bit of the mask: layer 3 needs bit value 8 set.
        if (!(camera.cullingMask & (1u << static_cast<uint32_t>(r->gameObject()->layer())))) continue;
        const auto& mats = r->sharedMaterials();
        if (mats.empty()) continue;
        const Bounds b = r->bounds();
        if (!frustum.Intersects(b)) {
            ++stats_.culledRenderers;
            continue;
        }
        const Mesh* mesh = r->DrawMesh(camera);
        if (!mesh || mesh->indexCount() == 0) continue;
        // Tags the renderer with this frame's number, after culling and the mesh check, so culled
        // renderers stay untagged for this camera.
        r->MarkSeen(frame);
        ++stats_.visibleRenderers;
        const Matrix4 model = r->DrawMatrix();
        const float dist = (view * Vector4(b.center, 1.0f)).z;
        // Like the usual engines: extra materials beyond the sub-meshes draw the last sub-mesh again.
        const int subs = mesh->subMeshCount();
        // One sub-mesh with three materials gives three items on sub-mesh 0. Three sub-meshes with
        // one material give one item, as the loop skips indices past the last material.
        const int n = std::max(subs, static_cast<int>(mats.size()));
        for (int i = 0; i < n; ++i) {
            Material* m = mats[static_cast<size_t>(std::min(i, static_cast<int>(mats.size()) - 1))].get();
            if (!m || i >= static_cast<int>(mats.size())) continue;
            const int sm = std::min(i, subs - 1);
            if (mesh->GetSubMesh(sm).indexCount == 0) continue;
            items_.push_back({mesh, m, sm, model, dist, r->sortingOrder});
        }
    }

    order_.resize(items_.size());
    // Sorting small indices avoids moving whole items, each of which holds a matrix.
    for (uint32_t i = 0; i < order_.size(); ++i)
        order_[i] = i;
    // Opaque comes before transparent, then the render queue decides. Transparent items go by
    // sorting order and depth ahead of material, since blending depends on order; opaque ones
    // group by shader, material and mesh to save state changes and form longer batches.
    std::sort(order_.begin(), order_.end(), [this](uint32_t ia, uint32_t ib) {
        const DrawItem& a = items_[ia];
        const DrawItem& b = items_[ib];
        const bool ta = a.material->transparent(), tb = b.material->transparent();
        if (ta != tb) return !ta;
        if (a.material->renderQueue != b.material->renderQueue)
            return a.material->renderQueue < b.material->renderQueue;
        if (ta) {
            if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
            if (a.distance != b.distance) return a.distance > b.distance; // far first
        } else {
            if (a.material->shader() != b.material->shader())
                return a.material->shader() < b.material->shader();
        }
        if (a.material != b.material) return a.material < b.material;
        if (a.mesh != b.mesh) return a.mesh->id() < b.mesh->id();
        if (a.subMesh != b.subMesh) return a.subMesh < b.subMesh;
        // The build order settles ties, so equal items keep a fixed order although std::sort is
        // not stable.
        return ia < ib;
    });

    for (uint32_t idx : order_) {
        const DrawItem& it = items_[idx];
        const bool same = instancing && !batches_.empty() && batches_.back().mesh == it.mesh &&
                          batches_.back().material == it.material && batches_.back().subMesh == it.subMesh;
        if (same) {
            ++batches_.back().count;
        } else {
            // Taken before the push, so size + 1 is the index just past the new batch. Transparent
            // batches sort last and leave it there.
            if (!it.material->transparent()) opaqueEnd_ = batches_.size() + 1;
            batches_.push_back(
                {it.mesh, it.material, it.subMesh, static_cast<uint32_t>(matrices_.size()), 1});
        }
        // Matrices are added in the same order as the items, so a batch's instances lie next to
        // each other from its first index on.
        matrices_.push_back(it.model);
        stats_.triangles += static_cast<int>(it.mesh->GetSubMesh(it.subMesh).indexCount / 3);
    }
    stats_.drawCalls = static_cast<int>(batches_.size());
    for (const auto& b : batches_)
        if (b.count > 1) ++stats_.instancedBatches;
}

} // namespace engine
