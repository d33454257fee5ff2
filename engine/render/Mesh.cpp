/*
 * Derives a mesh's bounds and normals from its positions and triangle list, welds identical
 * vertices, and checks array sizes and index ranges. Welding runs the check first, because it
 * reads the attribute arrays in parallel and sends each index through a lookup table. The
 * destructor reports the mesh's own id to the GPU layer, and welding raises the version. Counts
 * and ranges noted before the arrays are dropped stand in for them afterwards.
 */
#include "engine/render/Mesh.h"

#include "engine/core/Log.h"
#include "engine/render/GpuResources.h"

#include <atomic>
#include <cstring>

namespace engine {

// Atomic, so meshes built on different threads still get different ids.
uint64_t Mesh::NextId() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1);
}

// A copy takes a fresh id, so destroying it reports that id and not the source's.
Mesh::Mesh(const Mesh& o)
    : name(o.name), positions(o.positions), normals(o.normals), uvs(o.uvs), colors(o.colors),
      indices(o.indices), subMeshes(o.subMeshes), bounds_(o.bounds_), id_(NextId()) {}

Mesh::~Mesh() {
    gpu::MeshDestroyed(id_);
}

void Mesh::DropArrays() {
    // An empty list stands for one range over all indices, read from indices.size(). That would be
    // 0 after the swaps below, so a mesh of 36 indices stores {0, 36} first.
    if (subMeshes.empty()) subMeshes.push_back({0, static_cast<uint32_t>(indices.size())});
    droppedIndexCount_ = indices.size();
    // Swapped out rather than cleared, so the memory itself goes.
    std::vector<Vector3>().swap(positions);
    std::vector<Vector3>().swap(normals);
    std::vector<Vector2>().swap(uvs);
    std::vector<Color>().swap(colors);
    std::vector<uint32_t>().swap(indices);
    arraysDropped_ = true;
}

SubMesh Mesh::GetSubMesh(int i) const {
    if (subMeshes.empty()) return {0, static_cast<uint32_t>(indices.size())};
    if (i < 0 || i >= static_cast<int>(subMeshes.size())) return {};
    return subMeshes[static_cast<size_t>(i)];
}

void Mesh::RecalculateBounds() {
    if (positions.empty()) {
        bounds_ = Bounds();
        return;
    }
    Vector3 lo = positions[0], hi = positions[0];
    for (const auto& p : positions) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    bounds_.SetMinMax(lo, hi);
}

void Mesh::RecalculateNormals() {
    normals.assign(positions.size(), Vector3(0.0f));
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        const uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (a >= positions.size() || b >= positions.size() || c >= positions.size()) continue;
        // Area-weighted: the unnormalised cross product gives big faces more say.
        const Vector3 n = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    // A vertex that no triangle used, or whose faces cancel out, has length zero and gets straight
    // up instead of a division by zero.
    for (auto& n : normals) {
        const float len = glm::length(n);
        n = len > 0.0f ? n / len : Vector3(0, 1, 0);
    }
}

size_t Mesh::WeldVertices() {
    const size_t n = positions.size();
    if (n == 0 || !Validate()) return 0;
    const bool hasN = !normals.empty(), hasUv = !uvs.empty(), hasC = !colors.empty();
    // Compared by their bits: two corners differing only in the sign of a zero stay apart, so the
    // model is exactly the one it was.
    auto same = [&](size_t a, size_t b) {
        return std::memcmp(&positions[a], &positions[b], sizeof(Vector3)) == 0 &&
               (!hasN || std::memcmp(&normals[a], &normals[b], sizeof(Vector3)) == 0) &&
               (!hasUv || std::memcmp(&uvs[a], &uvs[b], sizeof(Vector2)) == 0) &&
               (!hasC || std::memcmp(&colors[a], &colors[b], sizeof(Color)) == 0);
    };
    // Mixes only the attributes same() compares, so equal vertices start probing at the same slot.
    auto hash = [&](size_t i) {
        uint64_t h = 1469598103934665603ull;
        auto mix = [&h](const void* p, size_t bytes) {
            const auto* w = static_cast<const uint8_t*>(p);
            for (size_t k = 0; k + 4 <= bytes; k += 4) {
                uint32_t bits = 0;
                std::memcpy(&bits, w + k, 4);
                h = (h ^ bits) * 1099511628211ull;
            }
        };
        mix(&positions[i], sizeof(Vector3));
        if (hasN) mix(&normals[i], sizeof(Vector3));
        if (hasUv) mix(&uvs[i], sizeof(Vector2));
        if (hasC) mix(&colors[i], sizeof(Color));
        // The slot mask keeps only low bits, so high bits are folded down into them.
        return h ^ (h >> 29);
    };
    // Open addressing over the kept vertices themselves (slot = kept index + 1), so the table is
    // one array however many vertices there are.
    size_t cap = 16;
    // A power of two lets a mask replace the modulo, and at least twice n leaves half the table
    // free, so every probe ends. Ten vertices give 32 slots.
    while (cap < n * 2)
        cap *= 2;
    std::vector<uint32_t> table(cap, 0);
    std::vector<uint32_t> remap(n);
    size_t kept = 0;
    for (size_t i = 0; i < n; ++i) {
        size_t slot = hash(i) & (cap - 1);
        // Slot value 0 means free, hence the + 1. Vertices A B A C give remap 0 1 0 2, and C moves
        // from place 3 to 2.
        while (table[slot] && !same(table[slot] - 1, i))
            slot = (slot + 1) & (cap - 1);
        if (!table[slot]) {
            // Moved down in place: a kept vertex never lands above where it was.
            positions[kept] = positions[i];
            if (hasN) normals[kept] = normals[i];
            if (hasUv) uvs[kept] = uvs[i];
            if (hasC) colors[kept] = colors[i];
            table[slot] = static_cast<uint32_t>(++kept);
        }
        remap[i] = table[slot] - 1;
    }
    for (uint32_t& i : indices)
        i = remap[i];
    auto fit = [kept](auto& v) {
        // An absent attribute must stay empty; resizing would invent values for it.
        if (v.empty()) return;
        v.resize(kept);
        v.shrink_to_fit();
    };
    fit(positions);
    fit(normals);
    fit(uvs);
    fit(colors);
    // The bounds need no update, since only repeated positions went.
    ++version_;
    return n - kept;
}

bool Mesh::Validate() const {
    const size_t n = positions.size();
    auto bad = [&](const char* what) {
        Log::Error("mesh '", name, "': ", what);
        return false;
    };
    if (!normals.empty() && normals.size() != n) return bad("normals do not match the positions");
    if (!uvs.empty() && uvs.size() != n) return bad("uvs do not match the positions");
    if (!colors.empty() && colors.size() != n) return bad("colours do not match the positions");
    if (indices.size() % 3 != 0) return bad("index count is not a multiple of 3");
    for (uint32_t i : indices)
        if (i >= n) return bad("index out of range");
    // Widened before adding, since a start near the 32-bit limit would wrap round and pass.
    for (const auto& s : subMeshes)
        if (static_cast<size_t>(s.indexStart) + s.indexCount > indices.size())
            return bad("sub-mesh runs past the indices");
    return true;
}

} // namespace engine
