#pragma once
// Vertex data of a model: positions, normals, UVs, vertex colours and triangle lists split into
// sub-meshes (sub-mesh i is drawn with material i of its renderer). Pure data: it lives without a
// GL context, and the GL backend uploads it when it is first drawn or after it changed.
//
// Winding: a triangle is front-facing when its corners run clockwise as seen from the front, so
// its normal is cross(b - a, c - a) in our left-handed frame.

#include "engine/render/Bounds.h"
#include "engine/render/Color.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct SubMesh {
    uint32_t indexStart = 0;
    uint32_t indexCount = 0;
};

class Mesh {
public:
    Mesh() : id_(NextId()) {}
    explicit Mesh(std::string n) : name(std::move(n)), id_(NextId()) {}
    Mesh(const Mesh& o);
    Mesh& operator=(const Mesh&) = delete;
    ~Mesh();

    std::string name;
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;   ///< empty, or one per position
    std::vector<Vector2> uvs;       ///< empty, or one per position
    std::vector<Color> colors;      ///< empty (white), or one per position
    std::vector<uint32_t> indices;  ///< triangles, three per face
    std::vector<SubMesh> subMeshes; ///< empty: one sub-mesh over every index
    /// False for a model that is only ever drawn once built (a track piece's static model): a GL
    /// backend that uploads it ahead (gpu::UploadNow) drops the arrays and keeps its own copy.
    bool keepArrays = true;

    size_t vertexCount() const { return positions.size(); }
    /// Indices, also of a mesh whose arrays went to the GPU.
    size_t indexCount() const { return arraysDropped_ ? droppedIndexCount_ : indices.size(); }
    size_t triangleCount() const { return indexCount() / 3; }
    int subMeshCount() const { return subMeshes.empty() ? 1 : static_cast<int>(subMeshes.size()); }
    SubMesh GetSubMesh(int i) const;

    const Bounds& bounds() const { return bounds_; }
    void RecalculateBounds();
    /// Smooth normals from the faces (vertices shared between faces get the average).
    void RecalculateNormals();
    /// Makes vertices that agree to the bit in every attribute one, keeping the first's place and the
    /// triangles' order: the same triangles with the same corners, in fewer vertices. Returns how
    /// many went. Flat-shaded models built face by face share most of their corners this way.
    size_t WeldVertices();
    /// Checks array sizes and index ranges; logs what is wrong (with the mesh name) and returns false.
    bool Validate() const;
    /// Call after editing the arrays so the GPU copy is refreshed and the bounds follow.
    void MarkChanged() {
        RecalculateBounds();
        ++version_;
    }

    /// Frees the arrays, keeping the bounds and the sub-mesh ranges (for the GPU copy's draws).
    void DropArrays();
    /// True once the arrays went to the GPU and were dropped here: only the GPU copy remains.
    bool arraysDropped() const { return arraysDropped_; }

    uint64_t id() const { return id_; }
    uint64_t version() const { return version_; }

private:
    static uint64_t NextId();
    Bounds bounds_;
    uint64_t id_;
    uint64_t version_ = 1;
    bool arraysDropped_ = false;
    size_t droppedIndexCount_ = 0;
};

using MeshPtr = std::shared_ptr<Mesh>;

} // namespace engine
