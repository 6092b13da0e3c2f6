// A fixed camera above and beside the arm, looking at the origin with world z upright on
// screen. The projection's aspect follows the window, so a wider window shows more of
// the scene left and right without stretching the arm.
#include "render/camera.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

void reshape(int width, int height) {
    glViewport(0, 0, width, height);

    // A side of 0 (a window minimised or dragged flat) counts as 1, keeping the aspect finite.
    float aspect = static_cast<float>(std::max(width, 1)) / static_cast<float>(std::max(height, 1));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(field_of_view_degrees, static_cast<double>(aspect), near_plane, far_plane);

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    point3 vector{};
    for (std::size_t i = 0; i < 3; ++i) vector[i] = center[i] - eye[i];
    // (vector x z) x vector: world z made perpendicular to the line of sight.
    point3 up{-vector[0] * vector[2], -vector[1] * vector[2], vector[0] * vector[0] + vector[1] * vector[1]};
    double length = std::sqrt(up[0] * up[0] + up[1] * up[1] + up[2] * up[2]);
    for (double& component : up) component /= length;
    gluLookAt(eye[0], eye[1], eye[2], center[0], center[1], center[2], up[0], up[1], up[2]);
}
