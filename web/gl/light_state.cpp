// Lights, the light model and the front material, with GL 1.x's defaults, and the colour
// the fixed-function lighting equation gives a vertex. Only what the viewer uses is
// kept: no spotlights, no attenuation, no local viewer, no two-sided lighting; those
// stay at the defaults that make them drop out of the equation.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "fixed_function.h"

// WebGL's own glEnable and glDisable, under the names emscripten gives them for code
// that defines its own.
extern "C" void emscripten_glEnable(GLenum cap);
extern "C" void emscripten_glDisable(GLenum cap);

namespace {

constexpr int no_light = 8;

struct light {
    bool enabled;
    vector4 diffuse;
    vector4 specular;
    vector4 ambient;
    vector4 position;  // in eye space: transformed by the modelview when it was set
};

struct material {
    vector4 ambient;
    vector4 diffuse;
    vector4 specular;
    vector4 emission;
    float shininess;
};

bool lighting_enabled = false;
vector4 light_model_ambient{0.2F, 0.2F, 0.2F, 1.0F};
material front{{0.2F, 0.2F, 0.2F, 1.0F}, {0.8F, 0.8F, 0.8F, 1.0F}, {0, 0, 0, 1}, {0, 0, 0, 1}, 0.0F};

// Light 0 starts white; the others start dark. All start directional, along -z.
std::array<light, no_light> lights = [] {
    std::array<light, no_light> all{};
    for (light& l : all) l = {false, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 1, 0}};
    all[0].diffuse = all[0].specular = {1, 1, 1, 1};
    return all;
}();

light* light_of(GLenum name) {
    if (name < GL_LIGHT0 || name >= GL_LIGHT0 + no_light) return nullptr;
    return &lights[name - GL_LIGHT0];
}

vector4 read4(const GLfloat* p) { return {p[0], p[1], p[2], p[3]}; }

float dot(const vector3& a, const vector3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

vector3 unit(const vector3& v) {
    float length = std::sqrt(dot(v, v));
    if (length == 0.0F) return v;
    return {v[0] / length, v[1] / length, v[2] / length};
}

bool set_enabled(GLenum cap, bool enabled) {
    if (cap == GL_LIGHTING) {
        lighting_enabled = enabled;
        return true;
    }
    if (light* l = light_of(cap)) {
        l->enabled = enabled;
        return true;
    }
    return false;  // not lighting state: WebGL's to keep
}

}  // namespace

void glEnable(GLenum cap) {
    if (!set_enabled(cap, true)) emscripten_glEnable(cap);
}

void glDisable(GLenum cap) {
    if (!set_enabled(cap, false)) emscripten_glDisable(cap);
}

void glLightfv(GLenum name, GLenum pname, const GLfloat* params) {
    light* l = light_of(name);
    if (l == nullptr) return;
    switch (pname) {
    case GL_AMBIENT:
        l->ambient = read4(params);
        break;
    case GL_DIFFUSE:
        l->diffuse = read4(params);
        break;
    case GL_SPECULAR:
        l->specular = read4(params);
        break;
    case GL_POSITION:
        l->position = transform(modelview_matrix(), read4(params));
        break;
    default:
        break;
    }
}

void glLightModelfv(GLenum pname, const GLfloat* params) {
    if (pname == GL_LIGHT_MODEL_AMBIENT) light_model_ambient = read4(params);
}

// Without two-sided lighting only the front material is ever used.
void glMaterialfv(GLenum face, GLenum pname, const GLfloat* params) {
    if (face == GL_BACK) return;
    switch (pname) {
    case GL_AMBIENT:
        front.ambient = read4(params);
        break;
    case GL_DIFFUSE:
        front.diffuse = read4(params);
        break;
    case GL_SPECULAR:
        front.specular = read4(params);
        break;
    case GL_EMISSION:
        front.emission = read4(params);
        break;
    case GL_AMBIENT_AND_DIFFUSE:
        front.ambient = front.diffuse = read4(params);
        break;
    case GL_SHININESS:
        front.shininess = params[0];
        break;
    default:
        break;
    }
}

void glMaterialf(GLenum face, GLenum pname, GLfloat param) {
    if (pname == GL_SHININESS) glMaterialfv(face, pname, &param);
}

// emission + scene ambient + for each light: ambient + diffuse (n.L) + specular (n.h)^shininess,
// with L the unit vector toward the light and h the half-way vector for a viewer at
// infinity along +z. The specular term needs light falling on the front (n.L > 0).
vector4 vertex_color(const vector4& eye_position, const vector3& normal) {
    if (!lighting_enabled) return {1, 1, 1, 1};  // the current colour, never changed here
    vector3 color{};
    for (std::size_t k = 0; k < 3; ++k) color[k] = front.emission[k] + light_model_ambient[k] * front.ambient[k];
    for (const light& l : lights) {
        if (!l.enabled) continue;
        vector3 to_light = l.position[3] == 0.0F
                               ? unit({l.position[0], l.position[1], l.position[2]})
                               : unit({l.position[0] / l.position[3] - eye_position[0] / eye_position[3],
                                       l.position[1] / l.position[3] - eye_position[1] / eye_position[3],
                                       l.position[2] / l.position[3] - eye_position[2] / eye_position[3]});
        float diffuse = std::max(dot(normal, to_light), 0.0F);
        float specular = 0.0F;
        if (diffuse > 0.0F) {
            vector3 half_way = unit({to_light[0], to_light[1], to_light[2] + 1.0F});
            specular = std::pow(std::max(dot(normal, half_way), 0.0F), front.shininess);
        }
        for (std::size_t k = 0; k < 3; ++k)
            color[k] += l.ambient[k] * front.ambient[k] + diffuse * l.diffuse[k] * front.diffuse[k] +
                        specular * l.specular[k] * front.specular[k];
    }
    return {std::clamp(color[0], 0.0F, 1.0F), std::clamp(color[1], 0.0F, 1.0F), std::clamp(color[2], 0.0F, 1.0F),
            std::clamp(front.diffuse[3], 0.0F, 1.0F)};
}
