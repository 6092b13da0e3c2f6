// The modelview and projection matrix stacks, and the GL 1.x calls that work on them.
#include <GL/gl.h>

#include <cmath>

#include "fixed_function.h"

namespace {

constexpr int stack_depth = 32;  // Mesa's depth for both stacks; the viewer pushes two deep
constexpr matrix4 identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
constexpr float pi = 3.14159265358979323846F;

// top is the index of the entry in use; the guards in glPushMatrix and glPopMatrix keep it within
// 0 to stack_depth - 1, and entries above it are stale.
struct matrix_stack {
    std::array<matrix4, stack_depth> entries;
    int top;
};

// Only entries[0] starts as the identity and the rest are zero, which is harmless because a push
// copies the top before using an entry.
matrix_stack modelview{{identity}, 0};
matrix_stack projection{{identity}, 0};
matrix_stack* current = &modelview;

matrix4& top(matrix_stack& stack) { return stack.entries[static_cast<std::size_t>(stack.top)]; }

// Matrices are column-major, with (row, column) at column * 4 + row, so in a * b the matrix b acts
// on a vector first.
matrix4 multiply(const matrix4& a, const matrix4& b) {
    matrix4 product{};
    for (std::size_t column = 0; column < 4; ++column)
        for (std::size_t row = 0; row < 4; ++row) {
            float sum = 0.0F;
            for (std::size_t k = 0; k < 4; ++k) sum += a[k * 4 + row] * b[column * 4 + k];
            product[column * 4 + row] = sum;
        }
    return product;
}

// Post-multiplying the top makes the latest call's transform act on vertices first, as in GL.
void multiply_current(const matrix4& m) { top(*current) = multiply(top(*current), m); }

}  // namespace

const matrix4& modelview_matrix() { return top(modelview); }
const matrix4& projection_matrix() { return top(projection); }

vector4 transform(const matrix4& m, const vector4& v) {
    vector4 out{};
    for (std::size_t row = 0; row < 4; ++row)
        out[row] = m[row] * v[0] + m[4 + row] * v[1] + m[8 + row] * v[2] + m[12 + row] * v[3];
    return out;
}

vector3 eye_normal(const matrix4& m, const vector3& n) {
    // The inverse transpose of the 3 x 3 is its cofactor matrix over the determinant.
    auto at = [&m](std::size_t row, std::size_t column) { return m[column * 4 + row]; };
    std::array<vector3, 3> cofactor{};
    for (std::size_t row = 0; row < 3; ++row)
        for (std::size_t column = 0; column < 3; ++column) {
            // Taking the other rows and columns cyclically gives each cofactor its sign without a
            // (-1)^(row+column) factor; for row 0, column 1 this is at(1,2)*at(2,0) -
            // at(1,0)*at(2,2).
            std::size_t r0 = (row + 1) % 3, r1 = (row + 2) % 3, c0 = (column + 1) % 3, c1 = (column + 2) % 3;
            cofactor[row][column] = at(r0, c0) * at(r1, c1) - at(r0, c1) * at(r1, c0);
        }
    // This is a Laplace expansion along row 0.
    float determinant = at(0, 0) * cofactor[0][0] + at(0, 1) * cofactor[0][1] + at(0, 2) * cofactor[0][2];
    if (determinant == 0.0F) return n;  // a singular modelview flattens the scene anyway
    vector3 out{};
    // The adjugate is the transpose of the cofactor matrix, so cofactor over determinant is the
    // inverse transpose, and out is cofactor * n / determinant.
    for (std::size_t row = 0; row < 3; ++row)
        out[row] = (cofactor[row][0] * n[0] + cofactor[row][1] * n[1] + cofactor[row][2] * n[2]) / determinant;
    return out;
}

// Any other mode leaves the current stack unchanged.
void glMatrixMode(GLenum mode) {
    if (mode == GL_MODELVIEW) current = &modelview;
    if (mode == GL_PROJECTION) current = &projection;
}

void glLoadIdentity() { top(*current) = identity; }

// Overflow and underflow leave the stack as it is, as GL does after its stack errors.
void glPushMatrix() {
    if (current->top + 1 >= stack_depth) return;
    // The new top starts as a copy, so later changes leave the pushed matrix intact.
    current->entries[static_cast<std::size_t>(current->top + 1)] = top(*current);
    ++current->top;
}

void glPopMatrix() {
    if (current->top > 0) --current->top;
}

void glMultMatrixf(const GLfloat* m) {
    matrix4 factor{};
    for (std::size_t k = 0; k < 16; ++k) factor[k] = m[k];
    multiply_current(factor);
}

void glMultMatrixd(const GLdouble* m) {
    matrix4 factor{};
    for (std::size_t k = 0; k < 16; ++k) factor[k] = static_cast<float>(m[k]);
    multiply_current(factor);
}

void glTranslatef(GLfloat x, GLfloat y, GLfloat z) {
    matrix4 m = identity;
    // The translation goes in column 3, which is indices 12 to 14.
    m[12] = x;
    m[13] = y;
    m[14] = z;
    multiply_current(m);
}

void glTranslated(GLdouble x, GLdouble y, GLdouble z) {
    glTranslatef(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
}

// A turn by angle degrees about the axis (x, y, z), counter-clockwise looking down the axis.
void glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z) {
    float length = std::sqrt(x * x + y * y + z * z);
    // A zero axis has no direction, so the matrix stays as it is.
    if (length == 0.0F) return;
    x /= length;
    y /= length;
    z /= length;
    float radians = angle * pi / 180.0F;
    float c = std::cos(radians), s = std::sin(radians), t = 1.0F - c;
    // The matrix is listed column by column; for the z axis at 90 degrees, c = 0, s = 1 and t = 1,
    // so column 0 is (0, 1, 0) and x turns onto y.
    matrix4 m{x * x * t + c,
              y * x * t + z * s,
              x * z * t - y * s,
              0,
              x * y * t - z * s,
              y * y * t + c,
              y * z * t + x * s,
              0,
              x * z * t + y * s,
              y * z * t - x * s,
              z * z * t + c,
              0,
              0,
              0,
              0,
              1};
    multiply_current(m);
}
