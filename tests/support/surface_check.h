// An independent measure of a written model against a part's own surface, for holding the
// import's printed figures to account. It shares nothing with the fit's measure but the
// idea: the model is read back from the file through the viewer's reader, its shells are
// found from the edges the faces share, points are drawn at random (a fixed seed), a part
// point counts only if one of many random rays from it gets out past every triangle, and
// distances are found through grids of cells, by brute force within them.
#pragma once

#include <array>
#include <vector>

struct surface_check {
    double part_p95 = 0;    // how far the part's visible surface lies from the model's
    double model_p95 = 0;   // how far the model's visible surface lies from the part's
    double diagonal = 0;    // of the part's box
    double seen_share = 0;  // of the part's points drawn, those that see out
    double p95() const { return part_p95 > model_p95 ? part_p95 : model_p95; }
};

// Object `object` of the model loaded in the robot store, against the part's triangles
// (given in model units).
surface_check check_object(const std::vector<std::array<double, 3>>& corners,
                           const std::vector<std::array<int, 3>>& triangles, int object, unsigned seed = 1);
