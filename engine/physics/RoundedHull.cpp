// Exact capsule tests on a rounded zonotope (see RoundedHull.h).
//
// Faces are found from the segments: every pair spans a plane, and the face of the zonotope in that
// plane's normal n is the sum of the segments lying in the plane (a parallelogram, or a hexagon when
// three do), placed at the sum of the others' ends that lie furthest along n. Its boundary edges are
// translates of its own segments. The rounded surface is those faces lifted by the radius, a
// cylinder round each edge and a sphere at each corner: a ray first meets it on a lifted face whose
// point lies over the face, or else on the rounding of an edge of a face it heads into.

#include "engine/physics/RoundedHull.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

// Segments closer to parallel (or to lying in a plane) than this share a direction (a plane): the
// position error is this times the segment's length, far below the mover's skin.
constexpr btScalar kHullFlat = btScalar(1e-4);

struct HullFace {
    btVector3 n;      // unit normal of the +n side; the -n side is the mirror image
    btScalar support; // distance of both faces from the centre
    btVector3 centre; // of the +n face
    int members[4];
    int memberCount;
};

int HullFaces(const RoundedHull& h, HullFace* out) {
    int faces = 0;
    for (int i = 0; i < h.count; ++i) {
        for (int j = i + 1; j < h.count; ++j) {
            btVector3 n = h.segments[i].cross(h.segments[j]);
            const btScalar len = n.length();
            if (!(len > btScalar(1e-12))) continue;
            n /= len;
            HullFace& f = out[faces];
            f.n = n;
            f.support = 0;
            f.centre.setZero();
            f.memberCount = 0;
            bool first = true; // a plane shared by three segments is taken from its first pair only
            for (int k = 0; k < h.count; ++k) {
                const btScalar along = h.segments[k].dot(n);
                if (k == i || k == j || std::fabs(along) <= kHullFlat * h.segments[k].length()) {
                    if (k != i && k != j && k < j) first = false;
                    f.members[f.memberCount++] = k;
                    continue;
                }
                f.support += std::fabs(along) * btScalar(0.5);
                f.centre += h.segments[k] * (along > 0 ? btScalar(0.5) : btScalar(-0.5));
            }
            if (first) ++faces;
        }
    }
    return faces;
}

// Whether q (relative to the face's centre, any height above it) lies over the face polygon.
bool HullOverFace(const RoundedHull& h, const HullFace& f, const btVector3& q) {
    for (int a = 0; a < f.memberCount; ++a) {
        const btVector3 across = f.n.cross(h.segments[f.members[a]]);
        btScalar extent = 0;
        for (int b = 0; b < f.memberCount; ++b)
            extent += std::fabs(h.segments[f.members[b]].dot(across));
        extent *= btScalar(0.5);
        if (std::fabs(q.dot(across)) > extent * btScalar(1 + 1e-6)) return false;
    }
    return true;
}

// Edge `a` of a face polygon on side `side` (+1 or -1) of its own segment: the segment [lo, hi].
void HullEdge(const RoundedHull& h, const HullFace& f, const btVector3& centre, int a, btScalar side,
              btVector3& lo, btVector3& hi) {
    const btVector3& g = h.segments[f.members[a]];
    const btVector3 across = f.n.cross(g);
    btVector3 mid = centre;
    for (int b = 0; b < f.memberCount; ++b) {
        if (b == a) continue;
        const btVector3& o = h.segments[f.members[b]];
        mid += o * (o.dot(across) * side > 0 ? btScalar(0.5) : btScalar(-0.5));
    }
    lo = mid - g * btScalar(0.5);
    hi = mid + g * btScalar(0.5);
}

btVector3 HullClosestOnSegment(const btVector3& p, const btVector3& lo, const btVector3& hi) {
    const btVector3 ab = hi - lo;
    const btScalar l2 = ab.length2();
    if (l2 <= btScalar(1e-20)) return lo;
    return lo + ab * std::clamp((p - lo).dot(ab) / l2, btScalar(0), btScalar(1));
}

// Entry of p + t*d (unit d, p outside the sphere) into a sphere, for t in [0, maxT].
bool HullRaySphere(const btVector3& p, const btVector3& d, const btVector3& centre, btScalar r, btScalar maxT,
                   btScalar& t, btVector3& normal) {
    const btVector3 oc = p - centre;
    const btScalar b = oc.dot(d), c = oc.length2() - r * r;
    if (b >= 0) return false;
    const btScalar disc = b * b - c;
    if (disc < 0) return false;
    const btScalar hitT = std::max(btScalar(0), -b - std::sqrt(disc));
    if (hitT > maxT) return false;
    t = hitT;
    normal = (oc + d * hitT) / r;
    return true;
}

// Entry of p + t*d (unit d, p outside) into the capsule of radius r round [lo, hi], t in [0, maxT].
bool HullRayCapsule(const btVector3& p, const btVector3& d, const btVector3& lo, const btVector3& hi,
                    btScalar r, btScalar maxT, btScalar& t, btVector3& normal) {
    bool found = false;
    btScalar best = maxT;
    const btVector3 ab = hi - lo;
    const btScalar l2 = ab.length2();
    if (l2 > btScalar(1e-20)) {
        const btVector3 ao = p - lo;
        const btScalar abd = ab.dot(d), abo = ab.dot(ao);
        const btScalar a = btScalar(1) - abd * abd / l2;
        const btScalar b = ao.dot(d) - abo * abd / l2;
        const btScalar c = ao.length2() - abo * abo / l2 - r * r;
        if (a > btScalar(1e-12) && c > 0 && b < 0) {
            const btScalar disc = b * b - a * c;
            if (disc >= 0) {
                const btScalar side = (-b - std::sqrt(disc)) / a;
                const btScalar s = abo + side * abd;
                if (side <= best && s >= 0 && s <= l2) {
                    best = side;
                    const btVector3 x = ao + d * side;
                    normal = (x - ab * (s / l2)) / r;
                    found = true;
                }
            }
        }
    }
    for (const btVector3* end : {&lo, &hi}) {
        btScalar capT;
        btVector3 capN;
        if (HullRaySphere(p, d, *end, r, best, capT, capN) && (!found || capT < best)) {
            best = capT;
            normal = capN;
            found = true;
        }
    }
    if (found) t = best;
    return found;
}

bool HullStartsInside(const btVector3& out, const btVector3& d, btScalar& t, btVector3& normal) {
    if (d.dot(out) >= btScalar(-1e-6)) return false;
    t = 0;
    normal = out;
    return true;
}

} // namespace

void RoundedHull::Add(const btVector3& g) {
    const btScalar len = g.length();
    if (!(len > btScalar(1e-7))) return;
    for (int i = 0; i < count; ++i) {
        btVector3& s = segments[i];
        if (s.cross(g).length() <= kHullFlat * s.length() * len) {
            s += s.dot(g) >= 0 ? g : -g;
            return;
        }
    }
    if (count < 4) segments[count++] = g;
}

btScalar HullDistance(const RoundedHull& h, const btVector3& p, btVector3& normal) {
    if (h.count < 2) {
        const btVector3 c = h.count == 0 ? btVector3(0, 0, 0)
                                         : HullClosestOnSegment(p, -h.segments[0] * btScalar(0.5),
                                                                h.segments[0] * btScalar(0.5));
        const btVector3 off = p - c;
        const btScalar d = off.length();
        normal = d > btScalar(1e-9) ? off / d : btVector3(0, 1, 0);
        return d - h.radius;
    }
    HullFace faces[6];
    const int n = HullFaces(h, faces);
    btScalar outside = std::numeric_limits<btScalar>::infinity();
    btScalar deepest = -std::numeric_limits<btScalar>::infinity();
    btVector3 outsideN(0, 1, 0), deepestN(0, 1, 0);
    for (int i = 0; i < n; ++i) {
        const HullFace& f = faces[i];
        for (const btScalar side : {btScalar(1), btScalar(-1)}) {
            const btVector3 fn = f.n * side;
            const btScalar s = fn.dot(p) - f.support;
            if (s > deepest) {
                deepest = s;
                deepestN = fn;
            }
            if (s < 0 || s >= outside) continue;
            const btVector3 centre = f.centre * side;
            if (HullOverFace(h, f, p - centre)) {
                outside = s;
                outsideN = fn;
                continue;
            }
            for (int a = 0; a < f.memberCount; ++a) {
                for (const btScalar edgeSide : {btScalar(1), btScalar(-1)}) {
                    btVector3 lo, hi;
                    HullEdge(h, f, centre, a, edgeSide, lo, hi);
                    const btVector3 off = p - HullClosestOnSegment(p, lo, hi);
                    const btScalar d = off.length();
                    if (d < outside) {
                        outside = d;
                        outsideN = d > btScalar(1e-9) ? off / d : fn;
                    }
                }
            }
        }
    }
    if (outside < std::numeric_limits<btScalar>::infinity()) {
        normal = outsideN;
        return outside - h.radius;
    }
    normal = deepestN;
    return deepest - h.radius;
}

bool HullRayEntry(const RoundedHull& h, const btVector3& p, const btVector3& d, btScalar maxT, btScalar& t,
                  btVector3& normal) {
    if (!(maxT >= 0)) return false;
    if (h.count < 2) {
        btVector3 out;
        if (HullDistance(h, p, out) <= 0) return HullStartsInside(out, d, t, normal);
        if (h.count == 0) return HullRaySphere(p, d, btVector3(0, 0, 0), h.radius, maxT, t, normal);
        return HullRayCapsule(p, d, -h.segments[0] * btScalar(0.5), h.segments[0] * btScalar(0.5), h.radius,
                              maxT, t, normal);
    }
    HullFace faces[6];
    const int n = HullFaces(h, faces);
    // The lifted face planes bound a polytope holding the rounded hull: the ray's span inside it
    // rejects most misses, and its entry is the hit when it lands over the face.
    btScalar enter = -std::numeric_limits<btScalar>::infinity();
    btScalar leave = std::numeric_limits<btScalar>::infinity();
    int enterFace = -1;
    btScalar enterSide = 1;
    for (int i = 0; i < n; ++i) {
        for (const btScalar side : {btScalar(1), btScalar(-1)}) {
            const btVector3 fn = faces[i].n * side;
            const btScalar above = fn.dot(p) - faces[i].support - h.radius;
            const btScalar towards = fn.dot(d);
            if (std::fabs(towards) < btScalar(1e-9)) {
                if (above > 0) return false;
                continue;
            }
            const btScalar at = -above / towards;
            if (towards < 0) {
                if (at > enter) {
                    enter = at;
                    enterFace = i;
                    enterSide = side;
                }
            } else {
                leave = std::min(leave, at);
            }
        }
    }
    if (enter > leave || leave < 0 || enter > maxT) return false;
    if (enter > 0 && enterFace >= 0) {
        const HullFace& f = faces[enterFace];
        if (HullOverFace(h, f, p + d * enter - f.centre * enterSide)) {
            t = enter;
            normal = f.n * enterSide;
            return true;
        }
    } else {
        btVector3 out;
        if (HullDistance(h, p, out) <= 0) return HullStartsInside(out, d, t, normal);
    }
    // Over an edge or a corner: the rounding of the edges of the faces the ray heads into. A flat
    // hull (two segments, or three in one plane) has one polygon seen from both sides, and a ray in
    // its plane heads into neither side.
    const bool flat = n == 1 && faces[0].memberCount == h.count;
    bool found = false;
    btScalar best = maxT;
    for (int i = 0; i < n; ++i) {
        const HullFace& f = faces[i];
        for (const btScalar side : {btScalar(1), btScalar(-1)}) {
            if (flat ? side < 0 : (f.n * side).dot(d) >= 0) continue;
            const btVector3 centre = f.centre * side;
            for (int a = 0; a < f.memberCount; ++a) {
                for (const btScalar edgeSide : {btScalar(1), btScalar(-1)}) {
                    btVector3 lo, hi, en;
                    btScalar et;
                    HullEdge(h, f, centre, a, edgeSide, lo, hi);
                    if (HullRayCapsule(p, d, lo, hi, h.radius, best, et, en) && (!found || et < best)) {
                        best = et;
                        normal = en;
                        found = true;
                    }
                }
            }
        }
    }
    if (found) t = best;
    return found;
}

} // namespace engine
