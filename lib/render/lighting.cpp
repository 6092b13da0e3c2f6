// Two lights fixed to the viewer: a white-ish directional light from behind the eye and a
// dimmer point light up and to the right, plus a little global ambient so no side is black.
#include "render/lighting.h"

#include <GL/gl.h>

#include <array>

namespace {

using rgba = std::array<GLfloat, 4>;

constexpr rgba light0_position{0.0F, 0.0F, 1.0F, 0.0F};      // w = 0: directional, from +z of eye space
constexpr rgba light1_position{100.0F, 100.0F, 0.0F, 1.0F};  // w = 1: a point at (100, 100, 0) in eye space
constexpr rgba light0_diffuse{0.8F, 0.8F, 0.8F, 1.0F};
constexpr rgba light1_diffuse{0.5F, 0.5F, 0.5F, 1.0F};
constexpr rgba light_specular{0.3F, 0.3F, 0.3F, 1.0F};
constexpr rgba lmodel_ambient{0.1F, 0.1F, 0.1F, 1.0F};

}  // namespace

void init_lighting() {
    glLightfv(GL_LIGHT0, GL_POSITION, light0_position.data());
    glLightfv(GL_LIGHT0, GL_DIFFUSE, light0_diffuse.data());
    glLightfv(GL_LIGHT0, GL_SPECULAR, light_specular.data());
    glLightfv(GL_LIGHT1, GL_POSITION, light1_position.data());
    glLightfv(GL_LIGHT1, GL_DIFFUSE, light1_diffuse.data());
    glLightfv(GL_LIGHT1, GL_SPECULAR, light_specular.data());
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, lmodel_ambient.data());
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHT1);
    glDepthFunc(GL_LEQUAL);  // at equal depth the later drawing wins
    glEnable(GL_DEPTH_TEST);
}
