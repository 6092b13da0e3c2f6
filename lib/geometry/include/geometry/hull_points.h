// The points of a large point set that matter for its convex hull: what a fit's ladders
// climb toward, for a part or piece of many corners, so that each rung is checked against
// a few hundred hull faces rather than tens of thousands.
// A million triangles' corners come down to a few thousand points, fast: support points
// in many directions are found through a grid of cells, and their hull is refined until
// no point of the set lies beyond it by more than a small share of the set's size.
#pragma once

#include <array>
#include <vector>

namespace geometry {

// How far a point may lie outside the hull of the points kept, as a share of the
// diagonal of the points' box: well below what a fit's reported error can show.
constexpr double hull_points_tolerance = 1e-3;

// The kept points (vertices of their own hull); when the points span no volume (a flat
// or straight part), every distinct point. Non-finite points are all kept, for the
// caller to refuse.
std::vector<std::array<float, 3>> hull_points(const std::vector<std::array<float, 3>>& points);

}  // namespace geometry
