// The bundled example arm: it loads, its solids face outward, neighbouring links never
// pass into each other through the joint ranges the arm is meant for, and the fixed
// camera keeps every corner of it inside the 400 x 400 window in every one of the
// 36 x 36 x 36 poses. Faces are walked with the viewer's own walk.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "arm_geometry.h"
#include "geometry/polygon_shape.h"
#include "geometry/surface.h"
#include "model/model_reader.h"
#include "model/robot_store.h"
#include "render/face_output.h"

using namespace geometry;

namespace {

// A face placed in the world: its corners in walk order and its outward normal.
struct world_face {
    std::vector<vec3> corners;
    vec3 normal = vec3::Zero();
};
using world_solid = std::vector<world_face>;

// Each face's normal is Newell's: exact for a flat polygon whatever its first three corners are.
world_solid solid_of(const std::vector<std::vector<vec3>>& polygons) {
    world_solid s;
    for (const std::vector<vec3>& p : polygons) s.push_back({p, newell_normal(p)});
    return s;
}

// Every face of a store object, walked as the viewer walks it, in its world place for a pose.
world_solid posed_object(std::size_t object, const arm_pose& pose) {
    const mat4 place = object_transform(pose, static_cast<int>(object));
    std::vector<std::vector<vec3>> polygons;
    for (const face* f = objects[object]; f != nullptr; f = f->next) {
        corner_buffer vertex_data;
        int no_vertex = 0;
        EXPECT_TRUE(get_face_vertices(f, no_vertex, vertex_data));
        std::vector<vec3> p;
        for (int k = 0; k < no_vertex; ++k)
            p.push_back(transform_point(place, to_vec3(vertex_data[static_cast<std::size_t>(k)])));
        polygons.push_back(p);
    }
    return solid_of(polygons);
}

// Whether segment a-b passes through or touches the flat convex face f.
bool segment_meets_face(vec3 a, vec3 b, const world_face& f) {
    double da = f.normal.dot(a - f.corners[0]), db = f.normal.dot(b - f.corners[0]);
    if ((da > 0 && db > 0) || (da < 0 && db < 0) || da == db) return false;  // one side, or along the plane
    vec3 p = a + (da / (da - db)) * (b - a);
    for (std::size_t k = 0; k < f.corners.size(); ++k) {
        const vec3 &c0 = f.corners[k], &c1 = f.corners[(k + 1) % f.corners.size()];
        if ((c1 - c0).cross(p - c0).dot(f.normal) < 0) return false;  // outside this side of the face
    }
    return true;
}

bool an_edge_meets_a_face(const world_solid& edges_of, const world_solid& faces_of) {
    for (const world_face& e : edges_of)
        for (std::size_t k = 0; k < e.corners.size(); ++k)
            for (const world_face& f : faces_of)
                if (segment_meets_face(e.corners[k], e.corners[(k + 1) % e.corners.size()], f)) return true;
    return false;
}

// How many times a closed outward surface winds round point p: 1 inside, 0 outside. The
// solid angle of each face, fanned into triangles (Van Oosterom and Strackee).
double winding_number(const world_solid& s, vec3 p) {
    double total = 0;
    for (const world_face& f : s)
        for (std::size_t k = 1; k + 1 < f.corners.size(); ++k) {
            vec3 a = f.corners[0] - p, b = f.corners[k] - p, c = f.corners[k + 1] - p;
            double la = a.norm(), lb = b.norm(), lc = c.norm();
            total += 2 * std::atan2(a.dot(b.cross(c)), la * lb * lc + a.dot(b) * lc + b.dot(c) * la + c.dot(a) * lb);
        }
    return total / (4 * pi);
}

// Two closed surfaces share a point if an edge of one crosses a face of the other; if
// none does, they are apart unless one lies wholly inside the other.
bool solids_meet(const world_solid& s, const world_solid& t) {
    return an_edge_meets_a_face(s, t) || an_edge_meets_a_face(t, s) || winding_number(t, s[0].corners[0]) > 0.5 ||
           winding_number(s, t[0].corners[0]) > 0.5;
}

// A box from low to high, faces counter-clockwise from outside.
world_solid box(vec3 low, vec3 high) {
    auto at = [&](int i) { return vec3{i & 1 ? high[0] : low[0], i & 2 ? high[1] : low[1], i & 4 ? high[2] : low[2]}; };
    const int loops[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    std::vector<std::vector<vec3>> corners;
    for (const auto& l : loops) corners.push_back({at(l[0]), at(l[1]), at(l[2]), at(l[3])});
    return solid_of(corners);
}

TEST(solids_meet, sees_a_crossing_edge_and_a_solid_inside_another) {
    const world_solid cube = box({0, 0, 0}, {10, 10, 10});
    struct {
        const char* name;
        world_solid other;
        bool meet;
    } const cases[] = {
        {"apart", box({11, 0, 0}, {20, 10, 10}), false},
        {"a corner pushed in", box({9, 9, 9}, {20, 20, 20}), true},
        {"a bar through the middle, no corner inside", box({-5, 4, 4}, {15, 6, 6}), true},
        {"wholly inside", box({2, 2, 2}, {8, 8, 8}), true},
        {"wholly around", box({-2, -2, -2}, {12, 12, 12}), true},
    };
    for (const auto& c : cases) EXPECT_EQ(solids_meet(cube, c.other), c.meet) << c.name;
}

// A corner must land inside the window: clip coordinates within -w..w, in front of the eye.
bool inside_window(const mat4& to_clip, const corner& c) {
    std::array<double, 4> clip{};
    for (std::size_t row = 0; row < 4; ++row)
        clip[row] = to_clip.m[row][0] * c[0] + to_clip.m[row][1] * c[1] + to_clip.m[row][2] * c[2] + to_clip.m[row][3];
    return clip[3] > 0 && std::abs(clip[0]) <= clip[3] && std::abs(clip[1]) <= clip[3];
}

class example_model : public testing::Test {
protected:
    void SetUp() override {
        load_error error;
        ASSERT_TRUE(load_model(QUORVANE_EXAMPLE_MODEL, error)) << error.line << ": " << error.text.data();
        ASSERT_EQ(no_object, 3);
    }
};

TEST_F(example_model, is_three_closed_solids_whose_faces_point_outward) {
    for (std::size_t i = 0; i < 3; ++i) {
        double volume = 0;
        for (const face* f = objects[i]; f != nullptr; f = f->next) {
            corner_buffer vertex_data;
            int no_vertex = 0;
            ASSERT_TRUE(get_face_vertices(f, no_vertex, vertex_data));
            corner normal;
            ASSERT_TRUE(face_normal(vertex_data, no_vertex, normal));
            std::vector<vec3> polygon;
            for (int k = 0; k < no_vertex; ++k) polygon.push_back(to_vec3(vertex_data[static_cast<std::size_t>(k)]));
            volume += fan_volume(polygon);  // positive only if faces point out
        }
        EXPECT_GT(volume, 1000.0) << "object " << i;
    }
}

TEST_F(example_model, neighbouring_links_never_pass_into_each_other) {
    // Each pair moves only by the joint between them, so the other angles stay at 0.
    struct {
        std::size_t fixed, moving;
        int arm_pose::*joint;
        int low, high;
    } const ranges[] = {
        {0, 1, &arm_pose::joint1, -30, 90},    // link 1 over the base
        {1, 2, &arm_pose::joint2, -150, 150},  // link 2 against link 1
    };
    for (const auto& r : ranges)
        for (int angle = r.low; angle <= r.high; angle += step_degrees) {
            arm_pose pose{0, 0, 0};
            pose.*r.joint = angle;
            EXPECT_FALSE(solids_meet(posed_object(r.fixed, pose), posed_object(r.moving, pose)))
                << "objects " << r.fixed << " and " << r.moving << " meet at " << angle << " degrees";
        }
}

TEST_F(example_model, stays_inside_the_window_in_every_pose) {
    const mat4 camera = projection(1.0) * view_transform();
    int outside = 0;
    for (int base = 0; base < 360; base += step_degrees)
        for (int joint1 = 0; joint1 < 360; joint1 += step_degrees)
            for (int joint2 = 0; joint2 < 360; joint2 += step_degrees)
                for (std::size_t i = 0; i < 3; ++i) {
                    const mat4 m = camera * object_transform({base, joint1, joint2}, static_cast<int>(i));
                    for (const face* f = objects[i]; f != nullptr; f = f->next) {
                        corner_buffer vertex_data;
                        int no_vertex = 0;
                        ASSERT_TRUE(get_face_vertices(f, no_vertex, vertex_data));
                        for (int k = 0; k < no_vertex; ++k)
                            outside += !inside_window(m, vertex_data[static_cast<std::size_t>(k)]);
                    }
                }
    EXPECT_EQ(outside, 0);
}

}  // namespace
