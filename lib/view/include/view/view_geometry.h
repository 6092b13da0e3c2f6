// What the viewer shows and how far a pose moves: the fixed camera, joint 2's pivot and
// the step of a key press. Plain numbers with no GL, so the drawing code and the toolkit
// (which frames models and maps arms for this camera and these joints) share one copy.
#pragma once

#include <array>
#include <cstdint>

using point3 = std::array<double, 3>;

// The camera: gluPerspective and gluLookAt with the up vector along +z.
constexpr point3 eye{200.0, 200.0, 100.0};
constexpr point3 center{0.0, 0.0, 0.0};
constexpr double field_of_view_degrees = 30.0;  // vertical
constexpr double near_plane = 10.0;
constexpr double far_plane = 1000.0;

// Joint 2's pivot on link 1, in link 1's frame.
constexpr float joint2_pivot_x = 40.0F;

// One key press or button click turns a joint by this much.
constexpr std::int32_t step_degrees = 10;
