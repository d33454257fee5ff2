#pragma once
// Procedural meshes for the low-poly look: flat-shaded boxes, ramps (wedges), cylinders, cones,
// spheres and quads, all centred on the origin and tinted with a vertex colour, plus merging of
// several meshes into one with a sub-mesh per material slot.

#include "engine/render/Mesh.h"

#include <vector>

namespace engine {

namespace Primitives {
/// Box of the given size; UVs span each face.
MeshPtr Box(const Vector3& size = Vector3(1.0f), const Color& color = Colors::white);
/// A ramp: the footprint of a box of `size`, its top rising from y = -size.y/2 at the near end
/// (-z) to +size.y/2 at the far end (+z).
MeshPtr Wedge(const Vector3& size = Vector3(1.0f), const Color& color = Colors::white);
/// Upright (along y), smooth sides, flat caps.
MeshPtr Cylinder(float radius = 0.5f, float height = 1.0f, int segments = 12,
                 const Color& color = Colors::white);
/// Upright cone, tip at +height/2.
MeshPtr Cone(float radius = 0.5f, float height = 1.0f, int segments = 12, const Color& color = Colors::white);
MeshPtr Sphere(float radius = 0.5f, int segments = 12, int rings = 8, const Color& color = Colors::white);
/// A quad in the xy plane facing -z (toward a default camera), UV (0,0) at the bottom left.
MeshPtr Quad(const Vector2& size = Vector2(1.0f), const Color& color = Colors::white);
/// A quad in the xz plane facing +y.
MeshPtr Plane(const Vector2& size = Vector2(10.0f), const Color& color = Colors::white);
} // namespace Primitives

/// One piece of a merge: a mesh, where it goes, and which sub-mesh of the result it joins.
struct MergePart {
    const Mesh* mesh = nullptr;
    Matrix4 transform{1.0f};
    int subMesh = 0;            ///< sub-mesh of the source mesh to take
    int slot = 0;               ///< sub-mesh (material slot) of the result
    Color tint = Colors::white; ///< multiplies the vertex colours
};

/// Builds one mesh whose sub-mesh i holds every part with slot i (slots are 0..max used).
MeshPtr MergeMeshes(const std::vector<MergePart>& parts, std::string name = "Merged");

/// Appends triangles one at a time; each triangle is turned to face `outward`.
class MeshBuilder {
public:
    explicit MeshBuilder(Mesh& mesh, const Color& color = Colors::white) : mesh_(mesh), color_(color) {}
    /// Flat triangle (own vertices, face normal).
    void Triangle(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& outward,
                  const Vector2& ua = {0, 0}, const Vector2& ub = {0, 1}, const Vector2& uc = {1, 1});
    /// Flat quad a-b-c-d around its rim; UVs (0,0) (0,1) (1,1) (1,0).
    void Quad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d, const Vector3& outward);
    /// Makes room for this many more vertices and indices, so a primitive grows its arrays once.
    void Reserve(size_t vertices, size_t indices);
    /// Smooth vertex; returns its index.
    uint32_t Vertex(const Vector3& p, const Vector3& n, const Vector2& uv);
    /// Triangle of existing vertices, turned to face `outward`.
    void Indices(uint32_t a, uint32_t b, uint32_t c, const Vector3& outward);

private:
    Mesh& mesh_;
    Color color_;
};

} // namespace engine
