// The toolkit's geometry core: the face-shape test every tool judges faces by, how a
// surface uses its edges, the coplanar merge, the hull points a large part is fitted to
// (within their tolerance of the true hull), and the reduced surface a very large part
// comes back as (within a small share of its size of the true one).
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "geometry/convex_hull.h"
#include "geometry/coplanar_merge.h"
#include "geometry/exact_solid.h"
#include "geometry/hull_points.h"
#include "geometry/polygon_shape.h"
#include "geometry/side_by_side.h"
#include "geometry/surface.h"
#include "geometry/surface_reduction.h"
#include "measure/convex_union.h"
#include "measure/surface_error.h"
#include "measure/triangle_tree.h"
#include "support/mesh_files.h"

using namespace geometry;

namespace {

TEST(polygon_shape, tells_flat_convex_faces_from_bent_concave_and_empty_ones) {
    const struct {
        const char* name;
        std::vector<vec3> corners;
        bool flat_convex;
        int turns_back_at;
    } cases[] = {
        {"a square", {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, true, -1},
        {"a square with a corner on a side", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, true, -1},
        {"bent: a corner 10% of its size off the plane", {{0, 0, 0}, {2, 0, 0}, {2, 2, 0.2}, {0, 2, 0}}, false, -1},
        {"bent within the tolerance", {{0, 0, 0}, {2, 0, 0}, {2, 2, 0.0005}, {0, 2, 0}}, true, -1},
        {"an arrow", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {5, 3, 0}, {0, 10, 0}}, false, 3},
        {"all on one line", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, false, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(flat_and_convex(c.corners), c.flat_convex) << c.name;
        EXPECT_EQ(shape_of(c.corners).turns_back_at, c.turns_back_at) << c.name;
    }
    EXPECT_EQ(newell_normal({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}), (vec3{0, 0, 1}));
}

std::vector<loop> loops_of(const triangle_mesh& m) {
    std::vector<loop> loops;
    for (const auto& f : m.faces) loops.push_back({f[0], f[1], f[2]});
    return loops;
}

TEST(surface, says_whether_and_where_a_surface_fails_to_close) {
    triangle_mesh box = box_mesh({0, 0, 0}, {1, 2, 3});
    std::vector<loop> closed = loops_of(box), open = closed, flipped = closed;
    open.pop_back();
    std::swap(flipped[0][1], flipped[0][2]);
    EXPECT_TRUE(closed_one_way(edge_use_of(closed)));
    EXPECT_NEAR(signed_volume(corners_as_vectors(box), closed), 6, 1e-12);
    edge_use o = edge_use_of(open);
    EXPECT_EQ(o.border, 3U);
    EXPECT_EQ(o.walked_twice, 0U);
    edge_use f = edge_use_of(flipped);
    EXPECT_EQ(f.walked_twice, 3U);
    EXPECT_EQ(f.border, 3U);
}

TEST(coplanar_merge, joins_flat_neighbours_and_drops_corners_inside_flat_patches) {
    const struct {
        const char* name;
        triangle_mesh mesh;
        std::size_t faces, corners;
    } cases[] = {
        {"a box of 12 triangles", box_mesh({0, 0, 0}, {10, 10, 10}), 6, 8},
        {"a hexagonal prism, ends fanned from a corner", prism_mesh(6, 10, 20), 8, 12},
        {"a hexagonal prism, ends fanned from their centres", centre_fanned_prism(6, 10, 20), 8, 12},
        {"an L raised from the floor: two convex faces each end",
         extruded({{0, 0}, {20, 0}, {20, 4}, {4, 4}, {4, 20}, {0, 20}}, 10), 10, 12},
    };
    for (const auto& c : cases) {
        std::vector<vec3> corners = corners_as_vectors(c.mesh);
        // The quick bound a fit asks first never rules out what merging reaches.
        EXPECT_TRUE(may_merge_within(corners, c.mesh.faces, c.corners)) << c.name;
        std::vector<loop> loops = loops_of(c.mesh);
        merge_coplanar(corners, loops);
        drop_unused_corners(corners, loops);
        EXPECT_EQ(loops.size(), c.faces) << c.name;
        EXPECT_EQ(corners.size(), c.corners) << c.name;
        EXPECT_TRUE(closed_one_way(edge_use_of(loops))) << c.name;
        for (const loop& l : loops) {
            std::vector<vec3> face;
            for (int i : l) face.push_back(corners[static_cast<std::size_t>(i)]);
            EXPECT_TRUE(flat_and_convex(face)) << c.name;
        }
    }
}

TEST(exact_solid, a_part_with_more_sharp_corners_than_the_tables_hold_is_not_tried_exactly) {
    triangle_mesh round = prism_mesh(200, 10, 20);  // 400 corners where a side meets an end
    std::vector<vec3> corners = corners_as_vectors(round);
    EXPECT_FALSE(may_merge_within(corners, round.faces, 100));
    EXPECT_TRUE(may_merge_within(corners, round.faces, 400));
}

TEST(hull_points, keep_every_point_of_a_large_part_within_their_tolerance) {
    triangle_mesh housing = revolved({{0, 0}, {28, 0}, {30, 5}, {30, 55}, {6, 58}, {4, 60}, {4, 90}, {0, 90}}, 6000);
    std::vector<std::array<float, 3>> points;
    for (const auto& c : housing.corners)
        points.push_back({static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2])});
    ASSERT_GT(points.size(), 20000U);  // large enough to take the fast way
    std::vector<std::array<float, 3>> kept = hull_points(points);
    EXPECT_LT(kept.size(), points.size() / 4);
    std::vector<vec3> kept_points;
    for (const auto& p : kept) kept_points.push_back(to_vec3(p));
    convex_hull hull;
    std::string why;
    ASSERT_TRUE(hull_of(kept_points, hull, why)) << why;
    double size = diagonal(box_of(kept_points)), farthest = 0;
    for (const auto& p : points) farthest = std::max(farthest, distance_outside(hull, to_vec3(p)));
    EXPECT_LE(farthest, 2 * hull_points_tolerance * size) << "a point lies " << farthest << " outside the kept hull";
}

TEST(surface_reduction, keeps_a_finely_turned_housing_within_a_small_share_of_its_size) {
    triangle_mesh housing = revolved({{0, 0}, {28, 0}, {30, 5}, {30, 55}, {6, 58}, {4, 60}, {4, 90}, {0, 90}}, 3000);
    float_mesh fine;
    for (const auto& c : housing.corners)
        fine.corners.push_back({static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2])});
    for (const auto& f : housing.faces)
        fine.triangles.push_back(
            {static_cast<std::uint32_t>(f[0]), static_cast<std::uint32_t>(f[1]), static_cast<std::uint32_t>(f[2])});
    double cell = 0;
    float_mesh coarse = reduce_surface(fine, 5000, cell);
    EXPECT_LT(coarse.triangles.size(), 10000U);
    EXPECT_GT(coarse.triangles.size(), 100U);
    // Both ways, every corner lies near the other surface: within a cell, far less than the
    // half per cent of the diagonal the fit's measure resolves where the surface is smooth.
    auto as_surface = [](const float_mesh& m, std::vector<vec3>& corners, std::vector<std::array<int, 3>>& triangles) {
        for (const auto& c : m.corners) corners.push_back(to_vec3(c));
        for (const auto& t : m.triangles)
            triangles.push_back({static_cast<int>(t[0]), static_cast<int>(t[1]), static_cast<int>(t[2])});
    };
    std::vector<vec3> fine_corners, coarse_corners;
    std::vector<std::array<int, 3>> fine_triangles, coarse_triangles;
    as_surface(fine, fine_corners, fine_triangles);
    as_surface(coarse, coarse_corners, coarse_triangles);
    triangle_tree to_fine(fine_corners, fine_triangles), to_coarse(coarse_corners, coarse_triangles);
    double size = diagonal(box_of(fine_corners)), farthest = 0;
    for (const vec3& c : coarse_corners) farthest = std::max(farthest, to_fine.distance(c));
    for (const surface_point& p : spread_points(fine_corners, fine_triangles, 20000))
        farthest = std::max(farthest, to_coarse.distance(p.at));
    EXPECT_LE(farthest, cell) << "cell " << cell;
    EXPECT_LE(farthest, 0.01 * size);
}

// A box as a convex shell: corners and loops counter-clockwise from outside.
struct box_shell {
    std::vector<vec3> corners;
    std::vector<loop> loops;
    box_shell(const vec3& low, const vec3& high) {
        for (int k = 0; k < 8; ++k)
            corners.push_back({k & 1 ? high[0] : low[0], k & 2 ? high[1] : low[1], k & 4 ? high[2] : low[2]});
        loops = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    }
    convex_shell shell() const { return {&corners, &loops}; }
};

TEST(convex_union, shows_the_surface_of_the_union_and_hides_what_lies_inside) {
    box_shell a({0, 0, 0}, {4, 2, 2}), overlapping({2, 0, 0}, {6, 2, 2}), beside({4, 0, 0}, {6, 2, 2}),
        crossing({1, -1, 0.5}, {2, 3, 1.5}), inside({1, 0.5, 0.5}, {2, 1.5, 1.5});
    const struct {
        const char* name;
        std::vector<convex_shell> shells;
        double area;
    } cases[] = {
        {"one box", {a.shell()}, 2 * (8 + 8 + 4)},
        {"two boxes overlapping along x, faces lying on each other shown once: a 6 x 2 x 2 bar",
         {a.shell(), overlapping.shell()},
         2 * (12 + 12 + 4)},
        {"two boxes side by side: their shared face does not show", {a.shell(), beside.shell()}, 2 * (12 + 12 + 4)},
        {"a bar through a box: a cross, each arm adding four faces of 1 by 1",
         {a.shell(), crossing.shell()},
         40 + 2 * 4},
        {"a box wholly inside another", {a.shell(), inside.shell()}, 2 * (8 + 8 + 4)},
    };
    for (const auto& c : cases) {
        double area = 0;
        for (const visible_patch& p : visible_surface(c.shells)) area += p.area;
        EXPECT_NEAR(area, c.area, 1e-9) << c.name;
    }
}

// A box's surface as triangles.
void box_triangles(const vec3& low, const vec3& high, std::vector<vec3>& corners,
                   std::vector<std::array<int, 3>>& triangles) {
    box_shell b(low, high);
    int first = static_cast<int>(corners.size());
    corners.insert(corners.end(), b.corners.begin(), b.corners.end());
    for (const loop& l : b.loops) {
        triangles.push_back({first + l[0], first + l[1], first + l[2]});
        triangles.push_back({first + l[0], first + l[2], first + l[3]});
    }
}

TEST(surface_error, measures_both_ways_on_what_of_the_part_can_be_seen) {
    std::vector<vec3> corners;
    std::vector<std::array<int, 3>> triangles;
    box_triangles({0, 0, 0}, {20, 10, 10}, corners, triangles);
    part_surface box = make_part_surface(corners, triangles);
    EXPECT_DOUBLE_EQ(box.seen_share, 1);
    // A bolt sealed inside the part cannot be seen, so it changes nothing.
    box_triangles({8, 4, 4}, {12, 6, 6}, corners, triangles);
    part_surface sealed = make_part_surface(corners, triangles);
    EXPECT_NEAR(sealed.seen_share, 1000.0 / (1000 + 40), 0.01);

    box_shell same({0, 0, 0}, {20, 10, 10}), larger({-1, -1, -1}, {21, 11, 11}), short_one({0, 0, 0}, {15, 10, 10});
    const struct {
        const char* name;
        const box_shell& model;
        double part_p95, model_p95;  // in the part's units
    } cases[] = {
        {"the box itself", same, 0, 0},
        // The part lies 1 inside; the model's rims stand up to 1.4 off the part's edges.
        {"a box 1 larger all round", larger, 1, 1.29},
        // The part's last quarter lies up to 5 from the model, its end face (a tenth of
        // its area) all of 5; the model's end face, inside the part, is farther than
        // (10 - sqrt 40) / 2 from its sides on 40 of the model's 800 units of area.
        {"a box a quarter short", short_one, 5, (10 - std::sqrt(40.0)) / 2},
    };
    for (const part_surface* part : {&box, &sealed})
        for (const auto& c : cases) {
            surface_error e = measure_surface(*part, {c.model.shell()}, true);
            EXPECT_NEAR(e.part_p95, c.part_p95, 0.05) << c.name;
            EXPECT_NEAR(e.model_p95, c.model_p95, 0.05) << c.name;
            surface_error quick = measure_surface(*part, {c.model.shell()}, false);
            EXPECT_NEAR(quick.p95(), e.p95(), 0.005 * part->diagonal) << c.name;
        }
}

// The fit's jobs run two at a time: each must run exactly once whatever the count, and a
// job that throws must not take the others' results with it or leave a thread running.
TEST(side_by_side, runs_every_job_once_and_throws_the_first_failure_after_all_have_ended) {
    for (std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{7}}) {
        std::vector<int> runs(count, 0);
        side_by_side(count, [&](std::size_t i) { runs[i] += static_cast<int>(i) + 1; });
        for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(runs[i], static_cast<int>(i) + 1) << count << " jobs";
    }
    std::vector<int> ran(6, 0);
    try {
        side_by_side(ran.size(), [&](std::size_t i) {
            ran[i] = 1;
            if (i == 4 || i == 2) throw std::runtime_error("job " + std::to_string(i));
        });
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "job 2");
    }
    EXPECT_EQ(ran, std::vector<int>(6, 1));
}

}  // namespace
