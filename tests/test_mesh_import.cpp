// quorvane-model import and render, run as programs: meshes written here in OBJ, STL and
// PLY become faces the viewer draws, bad meshes are refused with the reason, an exported
// model comes back face for face, and a rendered frame shows the arm where it must be.
#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include "command_run.h"
#include "model/face_walk.h"
#include "model/model_reader.h"
#include "model/robot_store.h"
#include "arm_geometry.h"

namespace {

namespace fs = std::filesystem;

void write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

const std::string tool = QUORVANE_MODEL_TOOL;

using point3 = std::array<double, 3>;
using polygon = std::vector<point3>;

// A closed mesh as triangles, counter-clockwise from outside.
struct triangles {
    std::vector<point3> corners;
    std::vector<std::array<int, 3>> faces;
};

// An n-sided prism along z from 0 to height, every side split into two triangles and
// each end fanned from its first corner.
triangles prism(int n, double radius, double height) {
    triangles t;
    for (int end = 0; end < 2; ++end)
        for (int k = 0; k < n; ++k) {
            double a = 2 * pi * k / n;
            t.corners.push_back({radius * std::cos(a), radius * std::sin(a), end * height});
        }
    for (int k = 0; k < n; ++k) {
        int next = (k + 1) % n;
        t.faces.push_back({k, next, n + next});
        t.faces.push_back({k, n + next, n + k});
    }
    for (int k = 1; k + 1 < n; ++k) {
        t.faces.push_back({0, k + 1, k});          // bottom, seen from below
        t.faces.push_back({n, n + k, n + k + 1});  // top, seen from above
    }
    return t;
}

triangles box() {
    return {{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 10}, {10, 0, 10}, {10, 10, 10}, {0, 10, 10}},
            {{0, 3, 2}, {0, 2, 1}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
             {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}}};
}

// As OBJ text, moved dx along x; earlier_corners counts the corners already in the file.
std::string as_obj(const triangles& t, double dx = 0, int earlier_corners = 0) {
    std::ostringstream out;
    for (const point3& c : t.corners) out << "v " << c[0] + dx << " " << c[1] << " " << c[2] << "\n";
    int first = earlier_corners + 1;  // OBJ counts corners from 1 over the whole file
    for (const auto& f : t.faces) out << "f " << f[0] + first << " " << f[1] + first << " " << f[2] + first << "\n";
    return out.str();
}

std::string as_stl(const triangles& t) {
    std::ostringstream out;
    out << "solid part\n";
    for (const auto& f : t.faces) {
        out << "facet normal 0 0 0\nouter loop\n";
        for (int i : f) {
            const point3& c = t.corners[static_cast<std::size_t>(i)];
            out << "vertex " << c[0] << " " << c[1] << " " << c[2] << "\n";
        }
        out << "endloop\nendfacet\n";
    }
    out << "endsolid part\n";
    return out.str();
}

std::string as_ply(const triangles& t) {
    std::ostringstream out;
    out << "ply\nformat ascii 1.0\nelement vertex " << t.corners.size()
        << "\nproperty float x\nproperty float y\nproperty float z\nelement face " << t.faces.size()
        << "\nproperty list uchar int vertex_indices\nend_header\n";
    for (const point3& c : t.corners) out << c[0] << " " << c[1] << " " << c[2] << "\n";
    for (const auto& f : t.faces) out << "3 " << f[0] << " " << f[1] << " " << f[2] << "\n";
    return out.str();
}

// Each loaded face as its corners, rotated to start at its smallest corner, so faces
// compare as cyclic sequences whatever corner a walk starts from.
std::vector<polygon> faces_of(int object) {
    std::vector<polygon> result;
    for (const face* f = objects[static_cast<std::size_t>(object)]; f != nullptr; f = f->next) {
        edge_buffer walked;
        int n = 0;
        walk_face(f, n, walked);
        polygon p;
        for (int k = 0; k < n; ++k) {
            const vertex* v = corner_of(walked[static_cast<std::size_t>(k)], f);
            p.push_back({v->xyz[0], v->xyz[1], v->xyz[2]});
        }
        std::rotate(p.begin(), std::min_element(p.begin(), p.end()), p.end());
        result.push_back(p);
    }
    std::sort(result.begin(), result.end());
    return result;
}

std::vector<std::vector<polygon>> load_faces(const fs::path& model) {
    load_error error;
    EXPECT_TRUE(load_model(model.c_str(), error)) << error.line << ": " << error.text.data();
    std::vector<std::vector<polygon>> objects_faces;
    for (int i = 0; i < no_object; ++i) objects_faces.push_back(faces_of(i));
    return objects_faces;
}

TEST(mesh_import, meshes_become_the_fewest_convex_faces_and_check_clean) {
    fs::path folder = fresh_folder();
    write(folder / "box.obj", as_obj(box()));
    write(folder / "prism.stl", as_stl(prism(3, 5, 20)));
    write(folder / "box.ply", as_ply(box()));
    ASSERT_EQ(run(folder, tool + " import --translate 0,0,-20 box.obj prism.stl --scale 0.5 box.ply -o robot.dat").status, 0);
    EXPECT_EQ(run(folder, tool + " check --strict").status, 0) << run(folder, tool + " check").out;

    std::vector<std::vector<polygon>> faces = load_faces(folder / "robot.dat");
    ASSERT_EQ(faces.size(), 3U);
    struct {
        std::size_t faces;
        std::multiset<std::size_t> corners;
        point3 low, high;
    } const expected[] = {
        {6, {4, 4, 4, 4, 4, 4}, {0, 0, -20}, {10, 10, -10}},  // 12 triangles, 6 quadrilaterals, moved down
        {5, {3, 3, 4, 4, 4}, {-2.5, -4.330127, 0}, {5, 4.330127, 20}},  // 8 triangles: two ends, three sides
        {6, {4, 4, 4, 4, 4, 4}, {0, 0, 0}, {5, 5, 5}},        // halved
    };
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(faces[i].size(), expected[i].faces) << "object " << i;
        std::multiset<std::size_t> corners;
        point3 low{1e9, 1e9, 1e9}, high{-1e9, -1e9, -1e9};
        for (const polygon& p : faces[i]) {
            corners.insert(p.size());
            for (const point3& c : p)
                for (std::size_t a = 0; a < 3; ++a) {
                    low[a] = std::min(low[a], c[a]);
                    high[a] = std::max(high[a], c[a]);
                }
        }
        EXPECT_EQ(corners, expected[i].corners) << "object " << i;
        for (std::size_t a = 0; a < 3; ++a) {
            EXPECT_NEAR(low[a], expected[i].low[a], 1e-5) << "object " << i;
            EXPECT_NEAR(high[a], expected[i].high[a], 1e-5) << "object " << i;
        }
    }
}

TEST(mesh_import, refuses_meshes_it_cannot_make_a_model_of) {
    triangles open = box();
    open.faces.pop_back();
    triangles flipped_one = box();
    std::swap(flipped_one.faces[0][1], flipped_one.faces[0][2]);
    triangles inside_out = box();
    for (auto& f : inside_out.faces) std::swap(f[1], f[2]);
    struct {
        const char* name;
        std::string mesh;
        int status;
        std::string message;
    } const cases[] = {
        {"open", as_obj(open), 1, "object 0 (mesh.obj): error: the surface is open: 3 edges border only one triangle\n"},
        {"one triangle flipped", as_obj(flipped_one), 1,
         "object 0 (mesh.obj): error: the surface is not turned one way: 3 edges are walked the same way by two "
         "triangles (flipped triangles, or more than two faces at an edge)\n"},
        {"over capacity", as_obj(prism(60, 20, 10)), 1,
         "object 0 (mesh.obj): error: it has 62 faces, 180 edges and 120 vertices; that brings the faces to 62, 12 over "
         "the 50 the viewer holds\n"},
        {"not a mesh", "this is not a mesh\n", 1, ""},
        {"inside out, turned outward", as_obj(inside_out), 0,
         "object 0 (mesh.obj): note: its faces pointed inward; they are turned to face outward\n"},
    };
    for (const auto& c : cases) {
        fs::path folder = fresh_folder();
        write(folder / "mesh.obj", c.mesh);
        run_result result = run(folder, tool + " import mesh.obj -o robot.dat");
        EXPECT_EQ(result.status, c.status) << c.name << "\n" << result.out;
        if (!c.message.empty()) {
            EXPECT_EQ(result.out, c.message) << c.name;
        }
        EXPECT_EQ(fs::exists(folder / "robot.dat"), c.status == 0) << c.name << ": a refused import writes nothing";
        EXPECT_FALSE(fs::exists(folder / "robot.dat.tmp")) << c.name;
    }
    // The inside-out box comes out as the very faces of the right one.
    fs::path folder = fresh_folder();
    write(folder / "inside_out.obj", as_obj(inside_out));
    write(folder / "box.obj", as_obj(box()));
    ASSERT_EQ(run(folder, tool + " import inside_out.obj -o turned.dat").status, 0);
    ASSERT_EQ(run(folder, tool + " import box.obj -o box.dat").status, 0);
    EXPECT_EQ(load_faces(folder / "turned.dat"), load_faces(folder / "box.dat"));
}

TEST(mesh_import, each_named_object_of_one_file_is_an_object) {
    // Two boxes in one OBJ file: objects in file order, named by file and name in messages.
    triangles open = box();
    open.faces.pop_back();
    fs::path folder = fresh_folder();
    write(folder / "arm.obj", "o base\n" + as_obj(box()) + "o link1\n" + as_obj(open, 20, 8));
    EXPECT_EQ(run(folder, tool + " import arm.obj -o robot.dat").out,
              "object 1 (arm.obj, object link1): error: the surface is open: 3 edges border only one triangle\n");

    write(folder / "arm.obj", "o base\n" + as_obj(box()) + "o link1\n" + as_obj(box(), 20, 8));
    ASSERT_EQ(run(folder, tool + " import arm.obj -o robot.dat").status, 0);
    std::vector<std::vector<polygon>> faces = load_faces(folder / "robot.dat");
    ASSERT_EQ(faces.size(), 2U);
    EXPECT_EQ(faces[1].front().front()[0], faces[0].front().front()[0] + 20) << "the second object is the moved box";
}

TEST(mesh_import, an_exported_model_imports_to_the_same_faces) {
    fs::path folder = fresh_folder();
    ASSERT_EQ(run(folder, tool + " export '" QUORVANE_EXAMPLE_MODEL "' -o arm.obj").status, 0);
    ASSERT_EQ(run(folder, tool + " import arm.obj -o robot.dat").status, 0);
    EXPECT_EQ(load_faces(folder / "robot.dat"), load_faces(QUORVANE_EXAMPLE_MODEL));
}

// An 8-bit RGB PNG read back: rows top to bottom.
struct picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    std::array<int, 3> at(int x, int y_from_bottom) const {
        std::size_t i = (static_cast<std::size_t>(height - 1 - y_from_bottom) * static_cast<std::size_t>(width) +
                         static_cast<std::size_t>(x)) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

picture read_png(const fs::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    picture p;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return p;
    image.format = PNG_FORMAT_RGB;
    p.rgb.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, p.rgb.data(), 0, nullptr) == 0) return {};
    p.width = static_cast<int>(image.width);
    p.height = static_cast<int>(image.height);
    return p;
}

// The colour channel that dominates a pixel: 0 red, 1 green, 2 blue, -1 for black.
int dominant(const std::array<int, 3>& c) {
    int best = static_cast<int>(std::max_element(c.begin(), c.end()) - c.begin());
    return c[static_cast<std::size_t>(best)] < 40 ? -1 : best;
}

TEST(model_render, each_link_appears_where_its_pose_puts_it) {
    // Points on the axis of each link of the example arm, at the middle of its outer face
    // toward the eye: the base's side at x, y = 16 cos 45°, the links' tops.
    fs::path folder = fresh_folder();
    struct {
        std::array<int, 3> pose;
        std::size_t object;
        vec3 point;  // in the object's own frame
        int width, height;
    } const cases[] = {
        {{0, 0, 0}, 0, {10, 10, -22}, 400, 400},
        {{0, 0, 0}, 1, {20, 0, 6.5}, 400, 400},
        {{0, 0, 0}, 2, {60, 0, 4}, 400, 400},
        {{90, 0, 0}, 2, {60, 0, 4}, 400, 400},   // the base turns everything
        {{0, 40, 0}, 1, {20, 0, 6.5}, 400, 400},  // joint 1 lifts link 1
        {{0, 40, 0}, 2, {60, 0, 4}, 400, 400},    // and link 2 with it
        {{0, 0, -60}, 2, {60, 0, 4}, 400, 400},   // joint 2 turns link 2 alone
        {{30, -20, 70}, 2, {60, 0, 4}, 640, 320},
    };
    for (const auto& c : cases) {
        std::string pose = std::to_string(c.pose[0]) + "," + std::to_string(c.pose[1]) + "," + std::to_string(c.pose[2]);
        std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
        ASSERT_EQ(run(folder, tool + " render '" QUORVANE_EXAMPLE_MODEL "' -o arm.png --pose " + pose + " --size " + size).status, 0);
        picture p = read_png(folder / "arm.png");
        ASSERT_EQ(p.width, c.width);
        ASSERT_EQ(p.height, c.height);
        vec3 world = transform_point(object_transform({c.pose[0], c.pose[1], c.pose[2]}, static_cast<int>(c.object)), c.point);
        std::array<double, 2> at = window_position(world, c.width, c.height);
        const int colour_of_object[] = {0, 2, 1};  // red base, blue link 1, green link 2
        EXPECT_EQ(dominant(p.at(static_cast<int>(at[0]), static_cast<int>(at[1]))), colour_of_object[c.object])
            << "pose " << pose << ", object " << c.object;
        EXPECT_EQ(dominant(p.at(0, 0)), -1) << "the background is black";
        EXPECT_EQ(dominant(p.at(c.width - 1, c.height - 1)), -1) << "the background is black";
    }
}

}  // namespace
