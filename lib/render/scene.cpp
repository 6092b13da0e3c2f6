// Composes the articulated arm: each link's transform is pushed on top of the one it
// hangs from, so turning the base carries both links and joint 1 carries link 2.
#include "render/scene.h"

#include <GL/gl.h>

#include <array>

#include "model/robot_store.h"
#include "render/face_output.h"

namespace {

using rgba = std::array<GLfloat, 4>;

constexpr rgba material_color0{1.0F, 0.0F, 0.0F, 1.0F};  // base: red
constexpr rgba material_color1{0.0F, 0.0F, 1.0F, 1.0F};  // link 1: blue
constexpr rgba material_color2{0.0F, 1.0F, 0.0F, 1.0F};  // link 2: green
constexpr rgba material_specular{0.2F, 0.2F, 0.2F, 1.0F};
constexpr GLfloat material_shininess = 10.0F;

// Both joints turn about -y, so a positive angle swings +x toward +z (lifts the arm).
constexpr std::array<GLfloat, 3> joint_axis{0.0F, -1.0F, 0.0F};

}  // namespace

void display() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Specular and shininess hold for all three objects; only the diffuse colour changes.
    glMaterialfv(GL_FRONT, GL_SPECULAR, material_specular.data());

    // The transforms are indented by their push/pop nesting.
    // clang-format off
    glPushMatrix();
        glRotatef(static_cast<GLfloat>(base_angle), 0.0F, 0.0F, 1.0F);  // turn the whole arm about z
        glMaterialfv(GL_FRONT, GL_DIFFUSE, material_color0.data());
        glMaterialf(GL_FRONT, GL_SHININESS, material_shininess);
        draw_object(objects[0]);

        glPushMatrix();
            glRotatef(static_cast<GLfloat>(joint1_angle), joint_axis[0], joint_axis[1], joint_axis[2]);  // swing both links at the origin
            glMaterialfv(GL_FRONT, GL_DIFFUSE, material_color1.data());
            draw_object(objects[1]);

            glTranslatef(joint2_pivot_x, 0.0F, 0.0F);  // move the pivot back to x = 40
            glRotatef(static_cast<GLfloat>(joint2_angle), joint_axis[0], joint_axis[1], joint_axis[2]);  // swing link 2 about its joint
            glTranslatef(-joint2_pivot_x, 0.0F, 0.0F);  // bring joint 2's pivot to the origin
            glMaterialfv(GL_FRONT, GL_DIFFUSE, material_color2.data());
            draw_object(objects[2]);
        glPopMatrix();
    glPopMatrix();
    // clang-format on

    glFlush();  // single-buffered: the frame is already in the visible buffer
}
