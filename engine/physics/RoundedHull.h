#pragma once
// Exact tests between a capsule (or sphere) and our three collider shapes, without Bullet's general
// convex machinery. Inside the physics room.
//
// The idea: a capsule of radius r around the segment c + s*a (|s| <= h) touches a box B exactly when
// its centre c lies in B + [-h*a, h*a] + ball(r), a Minkowski sum. The box plus the segment is a
// zonotope, the sum of up to four segments (the box's three edges and the capsule's axis), and the
// whole set is that zonotope rounded by r. A capsule against a capsule is two segments rounded by
// the sum of the radii, a capsule against a sphere one segment. So one shape answers every pair with
// a round side:
//   - the capsule sweeping along d first touches where the ray c + t*d enters the rounded zonotope;
//   - the capsules overlap when c is inside it, and the signed distance of c to its surface is the
//     separation (positive) or the depth of the deepest contact (negative), with its direction.
// The zonotope's faces are parallelograms or hexagons, one plane per pair of segments (segments in
// one plane share it); its rounded surface is those faces lifted by r, cylinders round their edges
// and spheres at their corners.

#include <LinearMath/btVector3.h>

namespace engine {

struct RoundedHull {
    /// The zonotope's segments, each the full extent of one edge direction, centred on the origin.
    btVector3 segments[4];
    int count = 0;
    btScalar radius = 0;

    /// Adds the segment [-g/2, g/2]; one parallel to a segment already there lengthens that one.
    void Add(const btVector3& g);
};

/// Signed distance from `p` to the surface (negative inside) and the outward direction of the
/// nearest surface point (for a point inside, the way out that is shortest).
btScalar HullDistance(const RoundedHull& hull, const btVector3& p, btVector3& normal);

/// Where the ray p + t*dir (dir of unit length) enters the hull for t in [0, maxT]: t and the outward
/// normal there. A ray that starts inside (or touching) reports t = 0 with the way out when it heads
/// further in, and nothing when it heads out or along the surface, so a shape resting against
/// another can always slide or leave.
bool HullRayEntry(const RoundedHull& hull, const btVector3& p, const btVector3& dir, btScalar maxT,
                  btScalar& t, btVector3& normal);

} // namespace engine
