// The web build's fixed-function GL: the part of OpenGL 1.x and GLU that the viewer's
// render/ code calls, on top of WebGL. Matrices, lighting and immediate mode are worked
// out here, per vertex and in float, by the fixed-function equations; WebGL only clips,
// rasterises and depth-tests the lit triangles. What the files share is declared here.
#pragma once

#include <array>

using matrix4 = std::array<float, 16>;  // column-major, as GL stores matrices
using vector3 = std::array<float, 3>;
using vector4 = std::array<float, 4>;

// The tops of the two matrix stacks (matrix_stack.cpp).
const matrix4& modelview_matrix();
const matrix4& projection_matrix();

vector4 transform(const matrix4& m, const vector4& v);
// A normal into eye space: by the inverse transpose of the modelview's upper 3 x 3, and
// not rescaled (GL_NORMALIZE stays off in the viewer).
vector3 eye_normal(const matrix4& modelview, const vector3& normal);

// The colour a vertex gets from the lights and the front material, from its position
// and normal in eye space (light_state.cpp).
vector4 vertex_color(const vector4& eye_position, const vector3& normal);

// One primitive of lit vertices, clip-space position then colour, 8 floats each, drawn
// by WebGL in one of its own modes (webgl_draw.cpp).
constexpr int floats_per_vertex = 8;
void draw_vertices(unsigned int webgl_mode, const float* vertices, int no_vertex);
