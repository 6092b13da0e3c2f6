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

#include "geometry/convex_union.h"
#include "geometry/triangle_tree.h"

// A point spread over a surface of triangles, with where it lies: on which triangle, and
// at which weights of that triangle's second and third corners.
struct surface_point {
    vec3 at;
    std::uint32_t triangle;
    double u, v;
};

// count points over the triangles, each triangle's share by its area; none if they have
// no area.
std::vector<surface_point> spread_points(const std::vector<vec3>& corners,
                                         const std::vector<std::array<int, 3>>& triangles, std::size_t count);

// The part's surface, ready to be measured against: its triangles, the tree that finds
// the nearest of them, and its box's diagonal, the unit every figure is a share of.
struct part_surface {
    std::vector<vec3> corners;
    std::vector<std::array<int, 3>> triangles;
    triangle_tree tree;
    double diagonal = 0;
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
constexpr std::size_t search_points = 2048;
constexpr std::size_t report_points = 16384;

// The model is the union of the shells. With refine, the largest distances each way are
// climbed to the local top from the farthest points, so that the maximum is not left to
// where the points happened to fall.
surface_error measure_surface(const part_surface& part, const std::vector<surface_point>& part_points,
                              const std::vector<convex_shell>& model, std::size_t model_points, bool refine);

// The same, with the part's points spread here.
surface_error measure_surface(const part_surface& part, const std::vector<convex_shell>& model, std::size_t points,
                              bool refine);
