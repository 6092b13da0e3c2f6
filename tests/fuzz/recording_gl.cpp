// Checked definitions of glBegin, glNormal3f, glVertex3f and glEnd: linked instead of
// libGL, so a fuzzed model's every face is walked and "drawn" at full speed, and any
// NaN, infinity, unbalanced begin/end or oversized polygon stops the run.
#include "recording_gl.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

bool inside = false;
int corners = 0;
int normals = 0;
int polygons = 0;

void require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "face output: %s\n", what);
    std::abort();
}

bool finite(GLfloat x, GLfloat y, GLfloat z) { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }

}  // namespace

void reset_recording_gl() {
    inside = false;
    corners = normals = polygons = 0;
}

int recorded_polygons() { return polygons; }

void require_closed_polygons() { require(!inside, "glBegin without glEnd"); }

void glBegin(GLenum mode) {
    require(!inside, "glBegin inside glBegin");
    require(mode == GL_POLYGON, "a primitive other than GL_POLYGON");
    inside = true;
    corners = normals = 0;
}

void glNormal3f(GLfloat x, GLfloat y, GLfloat z) {
    require(inside && corners == 0, "a normal outside a polygon or after its first corner");
    require(finite(x, y, z), "a normal that is not finite");
    require(std::abs(std::sqrt(double{x} * x + double{y} * y + double{z} * z) - 1.0) < 1e-3,
            "a normal not of unit length");
    ++normals;
}

void glVertex3f(GLfloat x, GLfloat y, GLfloat z) {
    require(inside, "a corner outside a polygon");
    require(finite(x, y, z), "a corner that is not finite");
    ++corners;
}

void glEnd() {
    require(inside, "glEnd without glBegin");
    require(normals == 1, "a polygon without exactly one normal");
    require(corners >= 3 && corners <= 100, "a polygon of fewer than 3 or more than 100 corners");
    inside = false;
    ++polygons;
}
