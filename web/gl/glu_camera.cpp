// gluPerspective and gluLookAt: the matrices GLU documents, multiplied onto the current one.
#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

namespace {

constexpr double pi = 3.14159265358979323846;

void normalize(GLdouble (&v)[3]) {
    double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length == 0.0) return;
    for (double& component : v) component /= length;
}

void cross(const GLdouble (&a)[3], const GLdouble (&b)[3], GLdouble (&out)[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

}  // namespace

void gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble z_near, GLdouble z_far) {
    double half_angle = fovy / 2.0 * pi / 180.0;
    double depth = z_far - z_near;
    double sine = std::sin(half_angle);
    if (depth == 0.0 || sine == 0.0 || aspect == 0.0) return;  // no matrix exists: GLU leaves it
    double cotangent = std::cos(half_angle) / sine;
    const GLdouble m[16] = {cotangent / aspect,
                            0,
                            0,
                            0,
                            0,
                            cotangent,
                            0,
                            0,
                            0,
                            0,
                            -(z_far + z_near) / depth,
                            -1,
                            0,
                            0,
                            -2.0 * z_near * z_far / depth,
                            0};
    glMultMatrixd(m);
}

void gluLookAt(GLdouble eye_x, GLdouble eye_y, GLdouble eye_z, GLdouble center_x, GLdouble center_y, GLdouble center_z,
               GLdouble up_x, GLdouble up_y, GLdouble up_z) {
    GLdouble forward[3] = {center_x - eye_x, center_y - eye_y, center_z - eye_z};
    GLdouble up[3] = {up_x, up_y, up_z};
    normalize(forward);
    GLdouble side[3];
    cross(forward, up, side);
    normalize(side);
    cross(side, forward, up);  // the up direction made perpendicular to the line of sight
    // The rows are side, up and -forward: eye space looks down -z with up along +y.
    const GLdouble m[16] = {side[0], up[0], -forward[0], 0, side[1], up[1], -forward[1], 0,
                            side[2], up[2], -forward[2], 0, 0,       0,     0,           1};
    glMultMatrixd(m);
    glTranslated(-eye_x, -eye_y, -eye_z);
}
