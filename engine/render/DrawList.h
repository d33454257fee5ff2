#pragma once
// What one camera draws in one frame, worked out without touching GL: the enabled renderers on the
// camera's layers, culled by their world bounds, split into one item per (sub-mesh, material),
// sorted (opaque front-to-back by state, transparent back to front) and merged into batches.
// Consecutive items with the same mesh, sub-mesh and material become one instanced draw (coins).
// The draw list keeps its buffers between frames, so a steady frame allocates nothing.

#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

#include <cstdint>
#include <vector>

namespace engine {

class Renderer;

struct RenderStats {
    int drawCalls = 0;
    int triangles = 0;
    int visibleRenderers = 0;
    int culledRenderers = 0;
    int instancedBatches = 0; ///< draws that carry more than one instance

    RenderStats& operator+=(const RenderStats& o) {
        drawCalls += o.drawCalls;
        triangles += o.triangles;
        visibleRenderers += o.visibleRenderers;
        culledRenderers += o.culledRenderers;
        instancedBatches += o.instancedBatches;
        return *this;
    }
};

struct DrawItem {
    const Mesh* mesh = nullptr;
    Material* material = nullptr;
    int subMesh = 0;
    Matrix4 model{1.0f};
    float distance = 0.0f; ///< view depth of the bounds' centre
    int sortingOrder = 0;
};

/// One draw call: `count` instances starting at `first` in the instance matrices.
struct DrawBatch {
    const Mesh* mesh = nullptr;
    Material* material = nullptr;
    int subMesh = 0;
    uint32_t first = 0;
    uint32_t count = 0;
};

class DrawList {
public:
    /// Builds the list for `camera` from every enabled renderer; `frame` tags what was seen.
    void Build(const Camera& camera, uint64_t frame);
    /// The same over an explicit set of renderers (tests, tools).
    void Build(const Camera& camera, const std::vector<Renderer*>& renderers, uint64_t frame);

    const std::vector<DrawBatch>& batches() const { return batches_; }
    const std::vector<Matrix4>& instanceMatrices() const { return matrices_; }
    const RenderStats& stats() const { return stats_; }
    /// Batches [0, opaqueEnd) are opaque, the rest transparent.
    size_t opaqueEnd() const { return opaqueEnd_; }

    /// Merge identical draws into instanced batches (on by default).
    bool instancing = true;

private:
    std::vector<DrawItem> items_;
    std::vector<uint32_t> order_;
    std::vector<DrawBatch> batches_;
    std::vector<Matrix4> matrices_;
    RenderStats stats_;
    size_t opaqueEnd_ = 0;
};

} // namespace engine
