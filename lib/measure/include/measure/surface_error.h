// How far a model lies from the part it stands for, measured on the part's own surface
// (not its hull) both ways: points spread evenly over the part's triangles, and their
// distance to the surface the model shows; points spread evenly over what the model
// shows, and their distance to the part's triangles. Each way gives its 95th percentile
// and its largest distance. The fit is judged by it, the import reports it, the tests
// hold it to ceilings.
//
// Points are spread deterministically (each triangle gets a share of them by its area,
// at places from a low-discrepancy sequence), so a measure repeats exactly.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "measure/convex_union.h"
#include "measure/triangle_tree.h"

namespace geometry {

// A point spread over a surface of triangles, with where it lies: on which triangle, and
// at which weights of that triangle's second and third corners.
struct surface_point {
    vec3 at = vec3::Zero();
    std::uint32_t triangle;
    double u, v;
};

// count points over the triangles, each triangle's share by its area; none if they have
// no area.
std::vector<surface_point> spread_points(const std::vector<vec3>& corners,
                                         const std::vector<std::array<int, 3>>& triangles, std::size_t count);

// The part's surface as it can be seen: of points spread over its triangles, those from
// which some straight line runs out into the open without meeting the part again. What
// is closed in (a bolt inside a casting, the part of one link's mesh sunk into the next)
// can never show, in the robot or in any model of it, so it is no part of the measure.
struct part_surface {
    std::vector<vec3> corners;
    std::vector<std::array<int, 3>> triangles;
    triangle_tree tree;                 // all the triangles: what blocks the view
    std::vector<surface_point> points;  // those seen, of report_points spread over all
    std::vector<surface_point> search;  // every search_stride-th of them
    triangle_tree seen;                 // the triangles but those whose every point is closed in
    double diagonal = 0;                // of the triangles' box
    double seen_share = 0;              // of the points spread, those seen
};

part_surface make_part_surface(std::vector<vec3> corners, std::vector<std::array<int, 3>> triangles);

// Distances, in the part's units; shares of the diagonal through share().
struct surface_error {
    double part_p95 = 0, part_max = 0;    // how far the part's surface lies from the model's
    double model_p95 = 0, model_max = 0;  // how far the model's surface lies from the part's
    double p95() const { return part_p95 > model_p95 ? part_p95 : model_p95; }
    double max() const { return part_max > model_max ? part_max : model_max; }
};

// How many points each way: few while the fit searches, many for the figure it reports.
constexpr std::size_t report_points = 8192;
constexpr std::size_t search_stride = 16;
constexpr std::size_t search_points = report_points / search_stride;
constexpr std::size_t search_model_points = search_points / 2;  // the model's surface is plain, and flat

// The model is the union of the shells. With report, the part's every point seen and as
// many on the model are measured, and the largest distances each way are climbed to the
// local top from the farthest points, so that the maximum is not left to where the points
// happened to fall; without, the search's share of them.
surface_error measure_surface(const part_surface& part, const std::vector<convex_shell>& model, bool report);

}  // namespace geometry
