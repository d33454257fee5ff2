/*
 * Builds simple solids and flat shapes in code, and bakes many placed meshes into one. Shapes go
 * through MeshBuilder, which appends vertices with all attributes filled and uses a rough outward
 * direction to put each triangle's front on the right side, so callers need not track winding.
 * Each shape then has its bounds computed before it is handed out. Merging works without the
 * builder: a first pass counts vertices and indices per material slot, and a second writes them
 * straight into place.
 */
#include "engine/render/Primitives.h"

#include <algorithm>
#include <cmath>

namespace engine {

// ---- MeshBuilder ----

void MeshBuilder::Reserve(size_t vertices, size_t indices) {
    // Counts on top of what is already there, so it also suits a mesh that is being extended.
    mesh_.positions.reserve(mesh_.positions.size() + vertices);
    mesh_.normals.reserve(mesh_.normals.size() + vertices);
    mesh_.uvs.reserve(mesh_.uvs.size() + vertices);
    mesh_.colors.reserve(mesh_.colors.size() + vertices);
    mesh_.indices.reserve(mesh_.indices.size() + indices);
}

// Filling all four arrays together keeps them the same length, which Mesh::Validate() demands. The
// index returned is what Indices() takes.
uint32_t MeshBuilder::Vertex(const Vector3& p, const Vector3& n, const Vector2& uv) {
    mesh_.positions.push_back(p);
    mesh_.normals.push_back(n);
    mesh_.uvs.push_back(uv);
    mesh_.colors.push_back(color_);
    return static_cast<uint32_t>(mesh_.positions.size() - 1);
}

void MeshBuilder::Indices(uint32_t a, uint32_t b, uint32_t c, const Vector3& outward) {
    const auto& p = mesh_.positions;
    const Vector3 n = glm::cross(p[b] - p[a], p[c] - p[a]);
    // Only the sign matters, so `outward` may be rough and of any length. Swapping two corners
    // reverses the cross product and with it the front side.
    if (glm::dot(n, outward) < 0.0f) std::swap(b, c);
    mesh_.indices.push_back(a);
    mesh_.indices.push_back(b);
    mesh_.indices.push_back(c);
}

// Gives the triangle three vertices of its own with the face normal, so it shades flat. Normal and
// corner order must turn together: (0,0,0), (1,0,0), (0,1,0) has normal +z, and with outward -z it
// is stored as normal -z and order a, c, b.
void MeshBuilder::Triangle(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& outward,
                           const Vector2& ua, const Vector2& ub, const Vector2& uc) {
    Vector3 n = glm::cross(b - a, c - a);
    const bool flip = glm::dot(n, outward) < 0.0f;
    if (flip) n = -n;
    const float len = glm::length(n);
    n = len > 0.0f ? n / len : Vector3(0, 1, 0);
    const uint32_t ia = Vertex(a, n, ua);
    uint32_t ib = Vertex(b, n, ub);
    uint32_t ic = Vertex(c, n, uc);
    // Only the indices swap, so each corner keeps its own texture coordinates.
    if (flip) std::swap(ib, ic);
    mesh_.indices.push_back(ia);
    mesh_.indices.push_back(ib);
    mesh_.indices.push_back(ic);
}

// The corners must go round the edge, in either direction, because the split runs from a to c.
// Makes six vertices, two of them repeated on that diagonal.
void MeshBuilder::Quad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d,
                       const Vector3& outward) {
    Triangle(a, b, c, outward, {0, 0}, {0, 1}, {1, 1});
    Triangle(a, c, d, outward, {0, 0}, {1, 1}, {1, 0});
}

namespace Primitives {
namespace {
// Without this the bounds would stay at their default, as the builder never touches them.
MeshPtr Finish(MeshPtr m) {
    m->MarkChanged();
    return m;
}
// A face of a box: centre, outward normal, up direction, half sizes along right and up.
void Face(MeshBuilder& b, const Vector3& c, const Vector3& n, const Vector3& u, float hr, float hu) {
    // Both n and u must be unit length and at right angles, or the half sizes come out wrong. For
    // n = -z and u = +y this gives +x.
    const Vector3 r = glm::cross(n, u) * hr;
    const Vector3 up = u * hu;
    b.Quad(c - r - up, c - r + up, c + r + up, c + r - up, n);
}
} // namespace

MeshPtr Box(const Vector3& s, const Color& color) {
    auto m = std::make_shared<Mesh>("Box");
    MeshBuilder b(*m, color);
    b.Reserve(24, 36);
    const Vector3 h = s * 0.5f;
    Face(b, {0, 0, -h.z}, {0, 0, -1}, {0, 1, 0}, h.x, h.y);
    Face(b, {0, 0, h.z}, {0, 0, 1}, {0, 1, 0}, h.x, h.y);
    // On the x faces the right axis runs along z, so the half depth is the width: a box of 2 x 1 x
    // 4 passes 2 and 0.5.
    Face(b, {-h.x, 0, 0}, {-1, 0, 0}, {0, 1, 0}, h.z, h.y);
    Face(b, {h.x, 0, 0}, {1, 0, 0}, {0, 1, 0}, h.z, h.y);
    Face(b, {0, h.y, 0}, {0, 1, 0}, {0, 0, 1}, h.x, h.z);
    Face(b, {0, -h.y, 0}, {0, -1, 0}, {0, 0, 1}, h.x, h.z);
    return Finish(m);
}

MeshPtr Wedge(const Vector3& s, const Color& color) {
    auto m = std::make_shared<Mesh>("Wedge");
    MeshBuilder b(*m, color);
    b.Reserve(18, 24);
    const Vector3 h = s * 0.5f;
    // Corners: bottom near/far, top edge at the far end only.
    const Vector3 bnl{-h.x, -h.y, -h.z}, bnr{h.x, -h.y, -h.z}, bfl{-h.x, -h.y, h.z}, bfr{h.x, -h.y, h.z};
    const Vector3 tfl{-h.x, h.y, h.z}, tfr{h.x, h.y, h.z};
    // At right angles to the ramp, which climbs along (0, s.y, s.z): height 3 and depth 4 give (0,
    // 0.8, -0.6). It only picks the side, since Triangle() works out the stored normal.
    const Vector3 slopeN = glm::normalize(Vector3(0, s.z, -s.y));
    b.Quad(bnl, tfl, tfr, bnr, slopeN);     // the ramp surface
    b.Quad(bfl, tfl, tfr, bfr, {0, 0, 1});  // back wall
    b.Quad(bnl, bfl, bfr, bnr, {0, -1, 0}); // floor
    b.Triangle(bnl, bfl, tfl, {-1, 0, 0});  // left side
    b.Triangle(bnr, bfr, tfr, {1, 0, 0});   // right side
    return Finish(m);
}

namespace {
// Builds a cylinder or cone around the y axis, centred on the origin, one sector at a time.
// Sectors share no vertices, so the texture can end at u = 1 where it began at 0.
MeshPtr Revolve(const char* name, float radius, float height, int segments, bool cone, const Color& color) {
    // Fewer than three sides enclose nothing.
    segments = std::max(segments, 3);
    auto m = std::make_shared<Mesh>(name);
    MeshBuilder b(*m, color);
    const size_t n = static_cast<size_t>(segments);
    if (cone)
        b.Reserve(n * 6, n * 6);
    else
        b.Reserve(n * 10, n * 12);
    const float hy = height * 0.5f;
    // Tilts the side normals upwards to stand square on the cone's side. Radius 1 and height 2
    // give 0.5, and (1, 0.5) is at right angles to the side's run of (-1, 2). A cone needs a
    // height other than zero.
    const float slope = cone ? radius / height : 0.0f;
    for (int i = 0; i < segments; ++i) {
        const float a0 = 2.0f * Mathf::PI * static_cast<float>(i) / static_cast<float>(segments);
        const float a1 = 2.0f * Mathf::PI * static_cast<float>(i + 1) / static_cast<float>(segments);
        const Vector3 d0{std::cos(a0), 0, std::sin(a0)}, d1{std::cos(a1), 0, std::sin(a1)};
        const float u0 = static_cast<float>(i) / static_cast<float>(segments);
        const float u1 = static_cast<float>(i + 1) / static_cast<float>(segments);
        // Neighbouring sectors compute the same normal on their common edge, so the side looks
        // smooth although its vertices are separate.
        const Vector3 n0 = glm::normalize(d0 + Vector3(0, slope, 0)),
                      n1 = glm::normalize(d1 + Vector3(0, slope, 0));
        const Vector3 mid = (d0 + d1) * 0.5f;
        const uint32_t b0 = b.Vertex(d0 * radius + Vector3(0, -hy, 0), n0, {u0, 0});
        const uint32_t b1 = b.Vertex(d1 * radius + Vector3(0, -hy, 0), n1, {u1, 0});
        if (cone) {
            // Each sector has its own tip vertex with the normal of its middle, because one shared
            // normal could not suit every side.
            const uint32_t tip =
                b.Vertex({0, hy, 0}, glm::normalize(mid + Vector3(0, slope, 0)), {(u0 + u1) * 0.5f, 1});
            b.Indices(b0, b1, tip, mid);
        } else {
            const uint32_t t0 = b.Vertex(d0 * radius + Vector3(0, hy, 0), n0, {u0, 1});
            const uint32_t t1 = b.Vertex(d1 * radius + Vector3(0, hy, 0), n1, {u1, 1});
            b.Indices(b0, t0, t1, mid);
            b.Indices(b0, t1, b1, mid);
            // The cap needs its own vertices, as its normal points up while the rim's points
            // outwards. Its coordinates map the circle into the unit square, so direction (1, 0,
            // 0) lands on (1, 0.5).
            b.Triangle({0, hy, 0}, d0 * radius + Vector3(0, hy, 0), d1 * radius + Vector3(0, hy, 0),
                       {0, 1, 0}, {0.5f, 0.5f}, {0.5f + d0.x * 0.5f, 0.5f + d0.z * 0.5f},
                       {0.5f + d1.x * 0.5f, 0.5f + d1.z * 0.5f});
        }
        b.Triangle({0, -hy, 0}, d0 * radius + Vector3(0, -hy, 0), d1 * radius + Vector3(0, -hy, 0),
                   {0, -1, 0}, {0.5f, 0.5f}, {0.5f + d0.x * 0.5f, 0.5f + d0.z * 0.5f},
                   {0.5f + d1.x * 0.5f, 0.5f + d1.z * 0.5f});
    }
    return Finish(m);
}
} // namespace

MeshPtr Cylinder(float radius, float height, int segments, const Color& color) {
    return Revolve("Cylinder", radius, height, segments, false, color);
}

MeshPtr Cone(float radius, float height, int segments, const Color& color) {
    return Revolve("Cone", radius, height, segments, true, color);
}

MeshPtr Sphere(float radius, int segments, int rings, const Color& color) {
    segments = std::max(segments, 3);
    rings = std::max(rings, 2);
    auto m = std::make_shared<Mesh>("Sphere");
    MeshBuilder b(*m, color);
    b.Reserve(static_cast<size_t>(rings + 1) * static_cast<size_t>(segments + 1),
              static_cast<size_t>(rings) * static_cast<size_t>(segments) * 6);
    for (int r = 0; r <= rings; ++r) {
        const float v = static_cast<float>(r) / static_cast<float>(rings);
        const float phi = Mathf::PI * v; // 0 at the bottom pole
        // Runs one column past the last segment: it repeats the first column's place but has u =
        // 1, so the texture does not run backwards across the seam.
        for (int s = 0; s <= segments; ++s) {
            const float u = static_cast<float>(s) / static_cast<float>(segments);
            const float th = 2.0f * Mathf::PI * u;
            const Vector3 n{std::sin(phi) * std::cos(th), -std::cos(phi), std::sin(phi) * std::sin(th)};
            b.Vertex(n * radius, n, {u, v});
        }
    }
    const uint32_t row = static_cast<uint32_t>(segments + 1);
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            // Vertex (r, s) sits at r * row + s. With 4 segments a row is 5 long, so r = 1, s = 2
            // gives corners 7, 8, 12 and 13.
            const uint32_t i0 = static_cast<uint32_t>(r) * row + static_cast<uint32_t>(s);
            const uint32_t i1 = i0 + 1, i2 = i0 + row, i3 = i2 + 1;
            // The sum of the corners points away from the centre, as the sphere sits on the
            // origin. The tiny offset keeps a sphere of radius 0 from normalising a zero vector.
            const Vector3 c = glm::normalize(m->positions[i0] + m->positions[i1] + m->positions[i2] +
                                             m->positions[i3] + Vector3(1e-6f));
            // In the lowest row i0 and i1 both lie on the pole, so this triangle would have no
            // area. The topmost row drops the other one for the same reason.
            if (r > 0) b.Indices(i0, i1, i3, c);
            if (r < rings - 1) b.Indices(i0, i3, i2, c);
        }
    return Finish(m);
}

MeshPtr Quad(const Vector2& size, const Color& color) {
    auto m = std::make_shared<Mesh>("Quad");
    MeshBuilder b(*m, color);
    b.Reserve(6, 6);
    const Vector2 h = size * 0.5f;
    // Faces -z, with the texture's origin at the lower left corner.
    b.Quad({-h.x, -h.y, 0}, {-h.x, h.y, 0}, {h.x, h.y, 0}, {h.x, -h.y, 0}, {0, 0, -1});
    return Finish(m);
}

MeshPtr Plane(const Vector2& size, const Color& color) {
    auto m = std::make_shared<Mesh>("Plane");
    MeshBuilder b(*m, color);
    b.Reserve(6, 6);
    const Vector2 h = size * 0.5f;
    // Lies flat facing +y, with the texture's v growing along +z.
    b.Quad({-h.x, 0, -h.y}, {-h.x, 0, h.y}, {h.x, 0, h.y}, {h.x, 0, -h.y}, {0, 1, 0});
    return Finish(m);
}

} // namespace Primitives

// Parts without a mesh or with a negative slot are passed over. The sources must still hold their
// arrays, since after DropArrays() the ranges remain but the indices behind them are gone.
MeshPtr MergeMeshes(const std::vector<MergePart>& parts, std::string name) {
    auto out = std::make_shared<Mesh>(std::move(name));
    // Highest slot in use plus one. An unused slot in between still gets an empty sub-mesh, so
    // later slots keep their number.
    int slots = 0;
    for (const auto& p : parts)
        if (p.mesh) slots = std::max(slots, p.slot + 1);
    // Sized exactly up front and written in place: a track piece's merged mesh is built once and
    // kept for the whole session, and start-up merges thousands of parts, so there is no growing,
    // no per-slot staging list and no second copy of the indices.
    size_t vertices = 0;
    std::vector<uint32_t> slotStart(static_cast<size_t>(slots) + 1, 0);
    for (const auto& p : parts)
        if (p.mesh && p.slot >= 0) {
            vertices += p.mesh->positions.size();
            // Counted one place further on, so the running sum turns counts into starts: 36, 0 and
            // 24 indices become 0, 36, 36, 60. Rounding down to whole triangles must match the
            // copy loop, or slots would overlap or leave gaps.
            slotStart[static_cast<size_t>(p.slot) + 1] += p.mesh->GetSubMesh(p.subMesh).indexCount / 3 * 3;
        }
    for (size_t s = 1; s < slotStart.size(); ++s)
        slotStart[s] += slotStart[s - 1];
    out->positions.resize(vertices);
    out->normals.resize(vertices);
    out->uvs.resize(vertices);
    out->colors.resize(vertices);
    out->indices.resize(slotStart.back());
    out->subMeshes.reserve(static_cast<size_t>(slots));
    for (size_t s = 0; s + 1 < slotStart.size(); ++s)
        out->subMeshes.push_back({slotStart[s], slotStart[s + 1] - slotStart[s]});
    // Write positions that move on as parts arrive, so parts of one slot follow each other in list
    // order.
    std::vector<uint32_t> slotFill(slotStart.begin(), slotStart.end() - 1);

    Vector3* pos = out->positions.data();
    Vector3* nrm = out->normals.data();
    Vector2* uv = out->uvs.data();
    Color* col = out->colors.data();
    uint32_t base = 0;
    for (const auto& p : parts) {
        if (!p.mesh || p.slot < 0) continue;
        const Mesh& src = *p.mesh;
        // The inverse transpose keeps normals square to the surface under uneven scale: stretching
        // x by 2 turns (1, 1, 0) into (0.5, 1, 0). The transform must be invertible.
        const glm::mat3 normalMat = glm::transpose(glm::inverse(glm::mat3(p.transform)));
        // A mirroring transform turns the winding inside out; swap two corners to keep fronts in front.
        const bool mirrored = glm::determinant(glm::mat3(p.transform)) < 0.0f;
        const size_t n = src.positions.size();
        // Source attributes may be missing or short; the rest is filled with up normals, zero
        // coordinates and the plain tint, so the result has every attribute in full.
        const size_t nn = std::min(n, src.normals.size()), nu = std::min(n, src.uvs.size()),
                     nc = std::min(n, src.colors.size());
        for (size_t i = 0; i < n; ++i)
            pos[i] = Vector3(p.transform * Vector4(src.positions[i], 1.0f));
        for (size_t i = 0; i < n; ++i) {
            const Vector3 tn = normalMat * (i < nn ? src.normals[i] : Vector3(0, 1, 0));
            const float len = glm::length(tn);
            nrm[i] = len > 0.0f ? tn / len : Vector3(0, 1, 0);
        }
        std::copy_n(src.uvs.data(), nu, uv);
        std::fill(uv + nu, uv + n, Vector2(0.0f));
        for (size_t i = 0; i < nc; ++i)
            col[i] = src.colors[i] * p.tint;
        std::fill(col + nc, col + n, Colors::white * p.tint);
        pos += n;
        nrm += n;
        uv += n;
        col += n;

        // A sub-mesh number out of range yields an empty range: the vertices are copied but no
        // triangles follow.
        const SubMesh sm = src.GetSubMesh(p.subMesh);
        uint32_t* dst = out->indices.data() + slotFill[static_cast<size_t>(p.slot)];
        const uint32_t* from = src.indices.data() + sm.indexStart;
        const uint32_t whole = sm.indexCount / 3 * 3;
        for (uint32_t k = 0; k < whole; k += 3, dst += 3) {
            // Source indices shift by the vertices already written: after a part of 24, index 5
            // becomes 29.
            dst[0] = base + from[k];
            dst[1] = base + from[k + (mirrored ? 2 : 1)];
            dst[2] = base + from[k + (mirrored ? 1 : 2)];
        }
        slotFill[static_cast<size_t>(p.slot)] += whole;
        // Moves on by all of the source's vertices, as they are copied whole even when only one
        // sub-mesh is used.
        base += static_cast<uint32_t>(n);
    }
    out->MarkChanged();
    return out;
}

} // namespace engine
