// Face walks and face normals, on records built by hand: no GL needed.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "model/robot_store.h"
#include "render/face_output.h"

namespace {

// Face 0 of the store as one polygon walked on the vertex0/next0 side, corners in order.
const face* make_polygon(const std::vector<corner>& corners) {
    // Each polygon is built into a cleared store, so every call starts from the same empty tables.
    clear_robot_store();
    std::size_t n = corners.size();
    for (std::size_t k = 0; k < n; ++k) {
        vertices[k].xyz = corners[k];
        // Edge k starts at corner k, and its next0 is edge k + 1 modulo n, so the last edge leads
        // back to edge 0 and closes the boundary; all face-1 fields stay null.
        edges[k] = {&vertices[k], nullptr, &edges[(k + 1) % n], nullptr, &faces[0], nullptr};
    }
    faces[0] = {&edges[0], nullptr};
    return &faces[0];
}

TEST(face_walk, gives_one_corner_per_edge_from_the_side_the_face_is_on) {
    const face* f = make_polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    corner_buffer vertex_data;
    int no_vertex = 0;
    ASSERT_TRUE(get_face_vertices(f, no_vertex, vertex_data));
    ASSERT_EQ(no_vertex, 4);
    EXPECT_EQ(vertex_data[0], (corner{0, 0, 0}));
    EXPECT_EQ(vertex_data[3], (corner{0, 1, 0}));

    // The same edges seen from face 1 take vertex1 and next1; face0 is never consulted.
    for (std::size_t k = 0; k < 4; ++k) {
        // Reversed links for the other side: edge k's vertex1 is corner k + 1 and its next1 is
        // edge k - 1. Walking from edge 0 therefore gives corners 1, 0, 3, 2.
        edges[k].vertex1 = &vertices[(k + 1) % 4];
        edges[k].next1 = &edges[(k + 3) % 4];
        edges[k].face0 = nullptr;
        edges[k].face1 = &faces[1];
    }
    faces[1] = {&edges[0], nullptr};
    ASSERT_TRUE(get_face_vertices(&faces[1], no_vertex, vertex_data));
    ASSERT_EQ(no_vertex, 4);
    EXPECT_EQ(vertex_data[0], (corner{1, 0, 0})) << "the start edge's vertex1 comes first";
    EXPECT_EQ(vertex_data[1], (corner{0, 0, 0}));
}

TEST(face_walk, stops_at_the_corner_buffer_and_at_missing_links) {
    // A boundary that circles edges 1..59 without reaching its start edge 0 again is cut
    // off at the buffer's 100 corners.
    std::vector<corner> ring(60, corner{0, 0, 0});
    const face* f = make_polygon(ring);
    // Edge 59 now leads back to edge 1, so the walk keeps going round 59 edges and never returns
    // to edge 0. It fails only once the buffer is full.
    edges[59].next0 = &edges[1];
    corner_buffer vertex_data;
    int no_vertex = 0;
    EXPECT_FALSE(get_face_vertices(f, no_vertex, vertex_data));
    EXPECT_EQ(no_vertex, max_corners);

    // A ring of exactly max_corners edges closes back on edge 0 with no spare slot left, so it
    // must succeed.
    ring.resize(max_corners);
    f = make_polygon(ring);
    EXPECT_TRUE(get_face_vertices(f, no_vertex, vertex_data)) << "exactly 100 edges still fit";

    f = make_polygon({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    // A null next link breaks the boundary before it closes.
    edges[1].next0 = nullptr;
    EXPECT_FALSE(get_face_vertices(f, no_vertex, vertex_data));
    edges[1].next0 = &edges[1];  // a boundary that circles without reaching its start
    EXPECT_FALSE(get_face_vertices(f, no_vertex, vertex_data));
}

struct normal_case {
    const char* name;
    std::vector<corner> corners;
    bool drawn;
    corner normal;
};

// big is near the float maximum, so products of its coordinates overflow float; tiny squared
// underflows it. The normal must still come out finite and unit length.
TEST(face_normal, first_three_corners_then_whole_polygon_then_no_area) {
    constexpr float big = 3.0e38F;
    constexpr float tiny = 1.0e-30F;
    const normal_case cases[] = {
        {"triangle", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, true, {0, 0, 1}},
        {"square, from its first three corners", {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, true, {0, 0, 1}},
        {"clockwise seen from +z", {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, true, {0, 0, -1}},
        {"tilted", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, true, {0, -1, 0}},
        {"first three collinear", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, true, {0, 0, 1}},
        {"first three repeat a corner", {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, true, {0, 0, 1}},
        {"cross product overflows float", {{-big, -big, 0}, {big, -big, 0}, {big, big, 0}}, true, {0, 0, 1}},
        {"cross product underflows float", {{0, 0, 0}, {tiny, 0, 0}, {0, tiny, 0}}, true, {0, 0, 1}},
        {"all collinear", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}}, false, {}},
        {"all one point", {{5, 5, 5}, {5, 5, 5}, {5, 5, 5}}, false, {}},
        {"walk of 2 edges", {{0, 0, 0}, {1, 0, 0}}, false, {}},
    };
    for (const normal_case& c : cases) {
        // The buffer is zero-filled, so slots past the case's corners hold the origin.
        corner_buffer vertex_data{};
        for (std::size_t k = 0; k < c.corners.size(); ++k) vertex_data[k] = c.corners[k];
        corner normal{};
        bool drawn = face_normal(vertex_data, static_cast<int>(c.corners.size()), normal);
        EXPECT_EQ(drawn, c.drawn) << c.name;
        // Components are compared only when both the call and the case say the face is drawn; a
        // mismatch has already failed above.
        if (!drawn || !c.drawn) continue;
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_TRUE(std::isfinite(normal[i])) << c.name;
            // A tolerance of 1e-6 against unit vectors means the normal is normalised. For
            // example, the 2 x 2 square's raw (0, 0, 4) must come out as (0, 0, 1).
            EXPECT_NEAR(normal[i], c.normal[i], 1e-6) << c.name << ", component " << i;
        }
    }
}

}  // namespace
