// One frame of the arm against Mesa: GL feedback mode gives every emitted polygon's
// window position and lit colour per corner, exactly and without rasteriser noise;
// a few pixels are read back where the picture itself is the point.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <string>
#include <vector>

#include "arm_geometry.h"
#include "gl_context.h"
#include "lit_color.h"
#include "model/robot_store.h"
#include "model_file.h"
#include "render/scene.h"

using namespace geometry;

namespace {

struct fb_vertex {
    float x, y, z;     // window coordinates
    float r, g, b, a;  // lit colour
};
using polygon = std::vector<fb_vertex>;

std::vector<polygon> capture_frame() {
    static std::array<GLfloat, 1 << 16> buffer;
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
    glRenderMode(GL_FEEDBACK);
    display();
    GLint used = glRenderMode(GL_RENDER);
    std::vector<polygon> polygons;
    for (GLint at = 0; at < used;) {
        EXPECT_EQ(buffer[static_cast<std::size_t>(at)], GL_POLYGON_TOKEN) << "only polygons are drawn";
        auto count = static_cast<int>(buffer[static_cast<std::size_t>(at + 1)]);
        at += 2;
        polygon p;
        for (int k = 0; k < count; ++k, at += 7) {
            const GLfloat* v = &buffer[static_cast<std::size_t>(at)];
            p.push_back({v[0], v[1], v[2], v[3], v[4], v[5], v[6]});
        }
        polygons.push_back(p);
    }
    return polygons;
}

// The corner of p nearest to a world point's window position, or null if none is within
// a hundredth of a pixel. Feedback may start a polygon at any of its corners.
const fb_vertex* corner_at(const polygon& p, const vec3& world) {
    std::array<double, 2> expected = window_position(world, 400, 400);
    for (const fb_vertex& v : p)
        if (std::abs(v.x - expected[0]) < 0.01 && std::abs(v.y - expected[1]) < 0.01) return &v;
    return nullptr;
}

std::string format(const vec3& p) {
    return std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]) + "\n";
}

// An object of one face, a triangle walked a, b, c: its normal is (c - b) x (a - b).
std::string triangle_object(const vec3& a, const vec3& b, const vec3& c) {
    return "0\n1\n0 -1\n3\n0 1\n1 -1 0 -1\n1 2\n2 -1 0 -1\n2 0\n0 -1 0 -1\n3\n" + format(a) + format(b) + format(c);
}

// Facing the eye at (200, 200, 100): its normal is (2, 2, 1) / 3.
const std::string facing_eye = triangle_object({0, 0, 0}, {10, -10, 0}, {15, -10, -10});
const std::string link1_probe = triangle_object({10, 0, 0}, {20, 0, 0}, {10, 0, 10});
const std::string link2_probe = triangle_object({80, 0, 0}, {80, 5, 0}, {80, 0, 5});

void load(const std::string& text) { ASSERT_EQ(load_model_text(text), ""); }

class scene : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(start_viewer_gl()); }
    void TearDown() override { clear_robot_store(); }
};

TEST_F(scene, each_object_lands_where_its_pose_puts_it) {
    load("3\n" + facing_eye + link1_probe + link2_probe);
    struct {
        int base, joint1, joint2;
        std::size_t object;
        vec3 world = vec3::Zero();  // where a corner of the object must appear
    } const cases[] = {
        {0, 0, 0, 0, {10, -10, 0}},
        {0, 0, 0, 2, {80, 0, 0}},
        {90, 0, 0, 0, {10, 10, 0}},
        {90, 0, 0, 2, {0, 80, 0}},                                           // the base carries everything
        {0, 10, 0, 1, {10 * std::cos(pi / 18), 0, 10 * std::sin(pi / 18)}},  // +x toward +z
        {0, 10, 0, 0, {10, -10, 0}},                                         // joint 1 leaves the base alone
        {0, 0, 90, 2, {40, 0, 40}},
        {0, 0, 90, 1, {10, 0, 0}},  // joint 2 turns link 2 only
        {90, 90, -90, 2, {0, 40, 40}},
        {0, 350, 0, 1, {10 * std::cos(pi / 18), 0, -10 * std::sin(pi / 18)}},
        {0, -350, 0, 1, {10 * std::cos(pi / 18), 0, 10 * std::sin(pi / 18)}},
    };
    for (const auto& c : cases) {
        base_angle = c.base;
        joint1_angle = c.joint1;
        joint2_angle = c.joint2;
        std::vector<polygon> frame = capture_frame();
        ASSERT_EQ(frame.size(), 3U);
        std::string pose = std::to_string(c.base) + "," + std::to_string(c.joint1) + "," + std::to_string(c.joint2);
        EXPECT_NE(corner_at(frame[c.object], c.world), nullptr) << "pose " << pose << ", object " << c.object;
    }
}

TEST_F(scene, a_face_turned_to_the_eye_shows_its_full_lit_colour) {
    // The same eye-facing triangle in all three slots, so each material is seen lit alike.
    load("3\n" + facing_eye + facing_eye + facing_eye);
    const vec3 corners[] = {{0, 0, 0}, {10, -10, 0}, {15, -10, -10}};
    std::vector<polygon> frame = capture_frame();
    ASSERT_EQ(frame.size(), 3U);
    for (std::size_t object = 0; object < 3; ++object) {
        for (std::size_t k = 0; k < 3; ++k) {
            // Turned to the eye: its eye-space normal is +z.
            rgb expected =
                lit_color(static_cast<int>(object), transform_point(view_transform(), corners[k]), {0, 0, 1});
            const fb_vertex* found = corner_at(frame[object], corners[k]);
            ASSERT_NE(found, nullptr) << "object " << object << ", corner " << k;
            const fb_vertex& v = *found;
            // Mesa lights in single precision: a few units in the last place of a float.
            EXPECT_NEAR(v.r, expected.r, 1e-4) << "object " << object << ", corner " << k;
            EXPECT_NEAR(v.g, expected.g, 1e-4) << "object " << object << ", corner " << k;
            EXPECT_NEAR(v.b, expected.b, 1e-4) << "object " << object << ", corner " << k;
            EXPECT_FLOAT_EQ(v.a, 1.0F);
        }
    }
    // Light 0 alone would give 0.8 of the material: the face is turned fully to it.
    EXPECT_GT(frame[0][0].r, 0.8F + 0.02F);
    EXPECT_LT(frame[0][0].g, 0.2F);

    // In the picture the last slot drawn wins at equal depth, and the background is black.
    // Gouraud shading makes the centroid's colour the mean of the corners'; the tolerance
    // covers 8-bit rounding and the pixel centre lying up to a pixel off the centroid.
    display();
    std::array<double, 3> mean{};
    for (std::size_t k = 0; k < 3; ++k) {
        const fb_vertex* v = corner_at(frame[2], corners[k]);
        mean[0] += v->r / 3.0;
        mean[1] += v->g / 3.0;
        mean[2] += v->b / 3.0;
    }
    std::array<GLubyte, 4> centre{}, corner{};
    std::array<double, 2> at = window_position({25.0 / 3, -20.0 / 3, -10.0 / 3}, 400, 400);
    glReadPixels(static_cast<GLint>(at[0]), static_cast<GLint>(at[1]), 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, centre.data());
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, corner.data());
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(centre[i], mean[i] * 255, 3.0) << "channel " << i << ": green, drawn last, must cover the others";
    EXPECT_EQ(corner, (std::array<GLubyte, 4>{0, 0, 0, 255}));
}

TEST_F(scene, frames_do_not_accumulate_and_leave_the_matrices_as_found) {
    load("3\n" + facing_eye + link1_probe + link2_probe);
    base_angle = 30;
    joint1_angle = -40;
    joint2_angle = 70;
    std::array<GLdouble, 16> before{}, after{};
    GLint depth_before = 0, depth_after = 0;
    glGetDoublev(GL_MODELVIEW_MATRIX, before.data());
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth_before);
    std::vector<polygon> first = capture_frame();
    std::vector<polygon> second = capture_frame();
    glGetDoublev(GL_MODELVIEW_MATRIX, after.data());
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth_after);
    EXPECT_EQ(before, after);
    EXPECT_EQ(depth_before, depth_after);
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i)
        for (std::size_t k = 0; k < first[i].size(); ++k) {
            EXPECT_EQ(first[i][k].x, second[i][k].x);
            EXPECT_EQ(first[i][k].y, second[i][k].y);
        }
}

TEST_F(scene, exactly_slots_zero_to_two_are_drawn) {
    struct {
        std::string model;
        std::size_t polygons;
    } const cases[] = {
        {"0\n", 0},
        {"2\n" + facing_eye + link1_probe, 2},
        {"4\n" + facing_eye + link1_probe + link2_probe + facing_eye, 3},
    };
    for (const auto& c : cases) {
        load(c.model);
        EXPECT_EQ(capture_frame().size(), c.polygons) << c.model;
    }
}

TEST_F(scene, faces_without_area_are_not_drawn_and_nothing_non_finite_reaches_gl) {
    // A collinear triangle, a 2-edge face and a face whose first three corners are
    // collinear but which has area.
    std::string collinear = triangle_object({20, 20, 20}, {21, 21, 21}, {22, 22, 22});
    std::string two_edges = "0\n1\n0 -1\n2\n0 1\n1 -1 0 -1\n1 0\n0 -1 0 -1\n2\n30 0 0\n31 0 0\n";
    std::string pentagon =
        "0\n1\n0 -1\n5\n0 1\n1 -1 0 -1\n1 2\n2 -1 0 -1\n2 3\n3 -1 0 -1\n3 4\n4 -1 0 -1\n4 0\n0 -1 0 -1\n"
        "5\n0 0 0\n5 0 0\n10 0 0\n10 10 0\n0 10 0\n";
    const vec3 pentagon_corners[] = {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    load("3\n" + collinear + two_edges + pentagon);

    // Feedback may hand the pentagon back as triangles; every corner must be one of its own.
    std::vector<polygon> frame = capture_frame();
    ASSERT_FALSE(frame.empty());
    std::array<bool, 5> seen{};
    for (const polygon& p : frame)
        for (const fb_vertex& v : p) {
            for (float value : {v.x, v.y, v.z, v.r, v.g, v.b, v.a}) EXPECT_TRUE(std::isfinite(value));
            bool known = false;
            for (std::size_t k = 0; k < 5; ++k)
                if (corner_at({v}, pentagon_corners[k]) != nullptr) known = seen[k] = true;
            EXPECT_TRUE(known) << "a corner at " << v.x << ", " << v.y << " that is not the pentagon's";
        }
    EXPECT_EQ(seen, (std::array<bool, 5>{true, true, true, true, true}));
    // Its normal is +z, from the whole polygon: lit, not black.
    EXPECT_GT(frame[0][0].g, 0.1F);
}

}  // namespace
