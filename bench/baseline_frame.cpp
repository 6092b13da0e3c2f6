// Immediate mode from constant arrays: nothing is walked, nothing is computed per frame.
#include "baseline_frame.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "example_frame.h"

namespace {

// Light 0 has w = 0, so it is directional along +z. Light 1 has w = 1, so it is a point light at
// (100, 100, 0). Both positions are taken through whatever modelview matrix is current when
// glLightfv runs.
constexpr GLfloat light0_position[]{0.0F, 0.0F, 1.0F, 0.0F};
constexpr GLfloat light1_position[]{100.0F, 100.0F, 0.0F, 1.0F};
constexpr GLfloat light0_diffuse[]{0.8F, 0.8F, 0.8F, 1.0F};
constexpr GLfloat light1_diffuse[]{0.5F, 0.5F, 0.5F, 1.0F};
constexpr GLfloat light_specular[]{0.3F, 0.3F, 0.3F, 1.0F};
constexpr GLfloat lmodel_ambient[]{0.1F, 0.1F, 0.1F, 1.0F};

constexpr GLfloat material_color0[]{1.0F, 0.0F, 0.0F, 1.0F};
constexpr GLfloat material_color1[]{0.0F, 0.0F, 1.0F, 1.0F};
constexpr GLfloat material_color2[]{0.0F, 1.0F, 0.0F, 1.0F};
constexpr GLfloat material_specular[]{0.2F, 0.2F, 0.2F, 1.0F};
constexpr GLfloat material_shininess = 10.0F;

// The rest pose, and the viewer's joint axis and joint 2 pivot.
constexpr GLfloat base_angle = 0.0F;
constexpr GLfloat joint1_angle = 0.0F;
constexpr GLfloat joint2_angle = 0.0F;
// Joint 2 turns about a line parallel to the y axis through x = 40.
constexpr GLfloat pivot_x = 40.0F;

// The camera: eye (200, 200, 100) looking at the origin, world z upright; up is
// (-1, -1, 4) / sqrt(18).
constexpr GLdouble up_xy = -0.23570226039551587;
// The up vector is perpendicular to the line of sight: (-1, -1, 4) · (200, 200, 100) = -200 - 200
// + 400 = 0. Here 1 / sqrt(18) ≈ 0.2357 and 4 / sqrt(18) ≈ 0.9428.
constexpr GLdouble up_z = 0.9428090415820635;

void draw_polygons(int object) {
    using namespace example_frame;
    // face_start gives object i its faces in [face_start[i], face_start[i + 1]), and corner_start
    // gives each face its corners the same way, so each array holds one more entry than the things
    // it indexes.
    for (int f = face_start[static_cast<std::size_t>(object)]; f < face_start[static_cast<std::size_t>(object) + 1];
         ++f) {
        const auto& n = normals[static_cast<std::size_t>(f)];
        glBegin(GL_POLYGON);
        // One normal per polygon, so every corner of a face is lit with the same normal.
        glNormal3f(n[0], n[1], n[2]);
        for (int k = corner_start[static_cast<std::size_t>(f)]; k < corner_start[static_cast<std::size_t>(f) + 1];
             ++k) {
            const auto& v = corners[static_cast<std::size_t>(k)];
            glVertex3f(v[0], v[1], v[2]);
        }
        glEnd();
    }
}

}  // namespace

void baseline_lighting() {
    glLightfv(GL_LIGHT0, GL_POSITION, light0_position);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, light0_diffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, light_specular);
    glLightfv(GL_LIGHT1, GL_POSITION, light1_position);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, light1_diffuse);
    glLightfv(GL_LIGHT1, GL_SPECULAR, light_specular);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, lmodel_ambient);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHT1);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_DEPTH_TEST);
}

void baseline_reshape(int width, int height) {
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // A 30-degree vertical field of view, the width-over-height aspect ratio, and depth clipped to
    // the range 10 to 1000.
    gluPerspective(30.0, static_cast<GLdouble>(width) / height, 10.0, 1000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(200.0, 200.0, 100.0, 0.0, 0.0, 0.0, up_xy, up_xy, up_z);
}

void baseline_display() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Material state is not saved by the matrix stack, so this specular and the shininess set
    // below stay in force for all three objects.
    glMaterialfv(GL_FRONT, GL_SPECULAR, material_specular);

    // The transforms are indented by their push/pop nesting.
    // clang-format off
    glPushMatrix();
        glRotatef(base_angle, 0.0F, 0.0F, 1.0F);
        glMaterialfv(GL_FRONT, GL_DIFFUSE, material_color0);
        glMaterialf(GL_FRONT, GL_SHININESS, material_shininess);
        draw_polygons(0);

        glPushMatrix();
            // Both joints turn about -y, so a positive angle turns the opposite way to a turn
            // about +y. This rotation stays in effect for the second link as well.
            glRotatef(joint1_angle, 0.0F, -1.0F, 0.0F);
            glMaterialfv(GL_FRONT, GL_DIFFUSE, material_color1);
            draw_polygons(1);

            // Applied to the vertices in reverse order: shift the pivot to the origin, rotate,
            // then shift back. For example, the point (40, 0, 0) does not move.
            glTranslatef(pivot_x, 0.0F, 0.0F);
            glRotatef(joint2_angle, 0.0F, -1.0F, 0.0F);
            glTranslatef(-pivot_x, 0.0F, 0.0F);
            glMaterialfv(GL_FRONT, GL_DIFFUSE, material_color2);
            draw_polygons(2);
        glPopMatrix();
    glPopMatrix();
    // clang-format on

    glFlush();
}
