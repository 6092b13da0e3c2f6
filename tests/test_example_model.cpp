// The bundled example arm: it loads, its solids face outward, and the fixed camera keeps
// every corner of it inside the 400 x 400 window in every one of the 36 x 36 x 36 poses.
#include <gtest/gtest.h>

#include <cmath>

#include "model/model_reader.h"
#include "model/robot_store.h"
#include "render/face_output.h"
#include "arm_geometry.h"

namespace {

// A corner must land inside the window: clip coordinates within -w..w, in front of the eye.
bool inside_window(const mat4& to_clip, const vertex& v) {
    std::array<double, 4> clip{};
    for (std::size_t row = 0; row < 4; ++row)
        clip[row] = to_clip.m[row][0] * v.xyz[0] + to_clip.m[row][1] * v.xyz[1] + to_clip.m[row][2] * v.xyz[2] +
                    to_clip.m[row][3];
    return clip[3] > 0 && std::abs(clip[0]) <= clip[3] && std::abs(clip[1]) <= clip[3];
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
                volume += dot({a[0], a[1], a[2]}, bc) / 6;
            }
        }
        EXPECT_GT(volume, 1000.0) << "object " << i;
    }
}

TEST_F(example_model, stays_inside_the_window_in_every_pose) {
    const mat4 camera = projection(1.0) * view_transform();
    int outside = 0;
    for (int base = 0; base < 360; base += 10)
        for (int joint1 = 0; joint1 < 360; joint1 += 10)
            for (int joint2 = 0; joint2 < 360; joint2 += 10) {
                for (std::size_t i = 0; i < 3; ++i) {
                    const mat4 m = camera * object_transform({base, joint1, joint2}, static_cast<int>(i));
                    for (const face* f = objects[i]; f != nullptr; f = f->next)
                        for (const edge* e = f->edge;;) {
                            bool side1 = e->face1 == f;
                            outside += !inside_window(m, side1 ? *e->vertex1 : *e->vertex0);
                            e = side1 ? e->next1 : e->next0;
                            if (e == f->edge) break;
                        }
                }
            }
    EXPECT_EQ(outside, 0);
}

}  // namespace
