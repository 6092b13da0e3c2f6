// The bundled example arm: it loads, its solids face outward, and the fixed camera keeps
// every corner of it inside the 400 x 400 window in every one of the 36 x 36 x 36 poses.
#include <gtest/gtest.h>

#include <cmath>

#include "model/model_reader.h"
#include "model/robot_store.h"
#include "render/face_output.h"

namespace {

using mat4 = std::array<double, 16>;  // column-major, as GL keeps matrices
using vec3 = std::array<double, 3>;
constexpr double pi = 3.14159265358979323846;

mat4 multiply(const mat4& a, const mat4& b) {
    mat4 r{};
    for (std::size_t col = 0; col < 4; ++col)
        for (std::size_t row = 0; row < 4; ++row)
            for (std::size_t k = 0; k < 4; ++k) r[col * 4 + row] += a[k * 4 + row] * b[col * 4 + k];
    return r;
}

mat4 translation(double x, double y, double z) { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1}; }

// Rotation by degrees about a unit axis, as glRotate defines it.
mat4 rotation(double degrees, const vec3& a) {
    double c = std::cos(degrees * pi / 180), s = std::sin(degrees * pi / 180), t = 1 - c;
    return {t * a[0] * a[0] + c,        t * a[0] * a[1] + s * a[2], t * a[0] * a[2] - s * a[1], 0,
            t * a[0] * a[1] - s * a[2], t * a[1] * a[1] + c,        t * a[1] * a[2] + s * a[0], 0,
            t * a[0] * a[2] + s * a[1], t * a[1] * a[2] - s * a[0], t * a[2] * a[2] + c,        0,
            0, 0, 0, 1};
}

vec3 normalized(const vec3& v) {
    double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return {v[0] / l, v[1] / l, v[2] / l};
}

vec3 cross(const vec3& a, const vec3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// The fixed camera, built from first principles rather than from the viewer's code.
mat4 camera() {
    double f = 1 / std::tan(15.0 * pi / 180), n = 10, far = 1000;
    mat4 projection{f, 0, 0, 0, 0, f, 0, 0, 0, 0, (far + n) / (n - far), -1, 0, 0, 2 * far * n / (n - far), 0};
    vec3 eye{200, 200, 100};
    vec3 forward = normalized({-eye[0], -eye[1], -eye[2]});
    vec3 side = normalized(cross(forward, {0, 0, 1}));
    vec3 up = cross(side, forward);
    mat4 view{side[0], up[0], -forward[0], 0, side[1], up[1], -forward[1], 0,
              side[2], up[2], -forward[2], 0, 0,       0,     0,           1};
    return multiply(projection, multiply(view, translation(-eye[0], -eye[1], -eye[2])));
}

// Every vertex of an object's slice, as window pixels, must land inside 0..400.
bool inside_window(const mat4& m, const vertex& v) {
    double clip[4]{};
    for (std::size_t row = 0; row < 4; ++row)
        clip[row] = m[row] * v.xyz[0] + m[4 + row] * v.xyz[1] + m[8 + row] * v.xyz[2] + m[12 + row];
    if (clip[3] <= 0) return false;
    double x = (clip[0] / clip[3] + 1) * 200, y = (clip[1] / clip[3] + 1) * 200;
    return x >= 0 && x <= 400 && y >= 0 && y <= 400;
}

class example_model : public testing::Test {
  protected:
    void SetUp() override {
        load_error error;
        ASSERT_TRUE(load_model(QUORVANE_EXAMPLE_MODEL, error)) << error.line << ": " << error.text.data();
        ASSERT_EQ(no_object, 3);
    }
};

TEST_F(example_model, is_three_closed_solids_whose_faces_point_outward) {
    for (std::size_t i = 0; i < 3; ++i) {
        double volume = 0;
        for (const face* f = objects[i]; f != nullptr; f = f->next) {
            corner_buffer vertex_data;
            int no_vertex = 0;
            ASSERT_TRUE(get_face_vertices(f, no_vertex, vertex_data));
            corner normal;
            ASSERT_TRUE(face_normal(vertex_data, no_vertex, normal));
            // Divergence theorem over a fan of triangles: positive only if faces point out.
            for (int k = 1; k + 1 < no_vertex; ++k) {
                const corner& a = vertex_data[0];
                const corner& b = vertex_data[static_cast<std::size_t>(k)];
                const corner& c = vertex_data[static_cast<std::size_t>(k + 1)];
                vec3 bc = cross({b[0], b[1], b[2]}, {c[0], c[1], c[2]});
                volume += (a[0] * bc[0] + a[1] * bc[1] + a[2] * bc[2]) / 6;
            }
        }
        EXPECT_GT(volume, 1000.0) << "object " << i;
    }
}

TEST_F(example_model, stays_inside_the_window_in_every_pose) {
    const mat4 view = camera();
    int outside = 0;
    for (int base = 0; base < 360; base += 10) {
        mat4 m0 = multiply(view, rotation(base, {0, 0, 1}));
        for (int joint1 = 0; joint1 < 360; joint1 += 10) {
            mat4 m1 = multiply(m0, rotation(joint1, {0, -1, 0}));
            for (int joint2 = 0; joint2 < 360; joint2 += 10) {
                mat4 m2 = multiply(multiply(multiply(m1, translation(40, 0, 0)), rotation(joint2, {0, -1, 0})),
                                   translation(-40, 0, 0));
                const mat4* per_object[] = {&m0, &m1, &m2};
                for (std::size_t i = 0; i < 3; ++i)
                    for (const face* f = objects[i]; f != nullptr; f = f->next)
                        for (const edge* e = f->edge;;) {
                            bool side1 = e->face1 == f;
                            outside += !inside_window(*per_object[i], side1 ? *e->vertex1 : *e->vertex0);
                            e = side1 ? e->next1 : e->next0;
                            if (e == f->edge) break;
                        }
            }
        }
    }
    EXPECT_EQ(outside, 0);
}

}  // namespace
