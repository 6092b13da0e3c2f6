// The reshape handler against Mesa: viewport, projection and the fixed camera, read back;
// and the lights, set once at start-up, as they stand after it.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>

#include "arm_geometry.h"
#include "gl_context.h"
#include "model/robot_store.h"
#include "render/camera.h"
#include "render/scene.h"

namespace {

// GL hands matrices back column by column.
void expect_matrix(GLenum which, const mat4& expected, const char* name) {
    std::array<GLdouble, 16> m{};
    glGetDoublev(which, m.data());
    for (std::size_t row = 0; row < 4; ++row)
        for (std::size_t col = 0; col < 4; ++col) {
            double got = m[col * 4 + row], want = expected.m[row][col];
            ASSERT_TRUE(std::isfinite(got)) << name << " row " << row << ", column " << col;
            EXPECT_NEAR(got, want, 1e-6 * (1 + std::abs(want))) << name << " row " << row << ", column " << col;
        }
}

TEST(camera, reshape_keeps_the_camera_and_fits_the_projection_to_the_window) {
    ASSERT_TRUE(start_viewer_gl());
    struct {
        int width, height;
        double aspect;
    } const cases[] = {
        {400, 400, 1.0}, {800, 400, 2.0}, {400, 800, 0.5},
        {1, 1, 1.0},     {400, 0, 400.0},  // a flat window counts as 1 pixel high, keeping the aspect finite
        {0, 0, 1.0},
    };
    for (const auto& c : cases) {
        for (int repeat = 0; repeat < 2; ++repeat) {  // a second call must not accumulate
            reshape(c.width, c.height);
            GLint mode = 0;
            glGetIntegerv(GL_MATRIX_MODE, &mode);
            EXPECT_EQ(mode, GL_MODELVIEW);
            std::array<GLint, 4> viewport{};
            glGetIntegerv(GL_VIEWPORT, viewport.data());
            EXPECT_EQ(viewport, (std::array<GLint, 4>{0, 0, c.width, c.height})) << "the viewport keeps the real size";
            expect_matrix(GL_PROJECTION_MATRIX, projection(c.aspect), "projection");
            expect_matrix(GL_MODELVIEW_MATRIX, view_transform(), "modelview");
        }
    }
    reshape(400, 400);
}

TEST(camera, lights_stay_fixed_to_the_viewer) {
    // start_viewer_gl is the viewer's own set-up, init_lighting in the new context, then
    // the first reshape. The lights must come out in eye space, and stay there through
    // resizes and frames of a turned arm: were they set under the camera or a joint's
    // turn, or set again later, they would move.
    ASSERT_TRUE(start_viewer_gl());
    struct {
        int width, height;
        arm_pose pose;
    } const cases[] = {{400, 400, {0, 0, 0}}, {800, 400, {90, 30, -40}}, {400, 400, {-40, 30, -40}}};
    for (const auto& c : cases) {
        reshape(c.width, c.height);
        base_angle = c.pose.base;
        joint1_angle = c.pose.joint1;
        joint2_angle = c.pose.joint2;
        display();
        std::array<GLfloat, 4> position0{}, position1{};
        glGetLightfv(GL_LIGHT0, GL_POSITION, position0.data());
        glGetLightfv(GL_LIGHT1, GL_POSITION, position1.data());
        EXPECT_EQ(position0, (std::array<GLfloat, 4>{0, 0, 1, 0})) << "after a frame of pose " << c.pose;
        EXPECT_EQ(position1, (std::array<GLfloat, 4>{100, 100, 0, 1})) << "after a frame of pose " << c.pose;
    }
    clear_robot_store();
    reshape(400, 400);
}

}  // namespace
