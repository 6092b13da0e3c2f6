// The points of a large point set that matter for its convex hull: what the mesh reader
// hands back for a part too large to import exactly, when only its hull will be fitted.
#pragma once

#include <array>
#include <vector>

// The vertices of the points' convex hull; when they span no volume (a flat or straight
// part), every distinct point. Non-finite points are kept, for the caller to refuse.
std::vector<std::array<float, 3>> hull_points(const std::vector<std::array<float, 3>>& points);
