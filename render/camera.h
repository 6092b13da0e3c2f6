// The reshape handler: viewport, perspective projection and the fixed camera.
#pragma once

#include <array>

using point3 = std::array<double, 3>;

constexpr point3 eye{200.0, 200.0, 100.0};
constexpr point3 center{0.0, 0.0, 0.0};
constexpr double field_of_view_degrees = 30.0;  // vertical
constexpr double near_plane = 10.0;
constexpr double far_plane = 1000.0;

// Leaves the matrix mode at GL_MODELVIEW holding exactly the camera transform.
void reshape(int width, int height);
