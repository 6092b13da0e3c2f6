// quorvane-model import and render, run as programs: meshes written here in OBJ, STL and
// PLY become faces the viewer draws, bad meshes are refused with the reason and the place,
// an exported model comes back face for face, and a rendered frame shows the arm where it
// must be.
#include <gtest/gtest.h>

#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include "arm_geometry.h"
#include "command_run.h"
#include "model/face_walk.h"
#include "model/model_reader.h"
#include "model/robot_store.h"
#include "support/mesh_files.h"
#include "walked_faces.h"

namespace {

namespace fs = std::filesystem;

void write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

const std::string tool = QUORVANE_MODEL_TOOL;

using point3 = std::array<double, 3>;
using polygon = std::vector<point3>;

triangle_mesh box() { return box_mesh({0, 0, 0}, {10, 10, 10}); }

// Each loaded face as its corners, rotated to start at its smallest corner, so faces
// compare as cyclic sequences whatever corner a walk starts from.
std::vector<polygon> faces_of(int object) {
    std::vector<polygon> result;
    for (const walked_face& w : walked_faces(object)) {
        polygon p;
        for (const geometry::vec3& c : w.corners) p.push_back({c.x(), c.y(), c.z()});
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

TEST(mesh_import, meshes_become_few_convex_faces_and_check_clean) {
    fs::path folder = fresh_folder();
    write(folder / "box.obj", as_obj(box()));
    write(folder / "prism.stl", as_stl(prism_mesh(3, 5, 20)));
    write(folder / "box.ply", as_ply(box()));
    ASSERT_EQ(
        run(folder, tool + " import --translate 0,0,-20 box.obj prism.stl --scale 0.5 box.ply -o robot.dat").status, 0);
    EXPECT_EQ(run(folder, tool + " check --strict").status, 0) << run(folder, tool + " check").out;

    std::vector<std::vector<polygon>> faces = load_faces(folder / "robot.dat");
    ASSERT_EQ(faces.size(), 3U);
    struct {
        std::size_t faces;
        std::multiset<std::size_t> corners;
        point3 low, high;
    } const expected[] = {
        {6, {4, 4, 4, 4, 4, 4}, {0, 0, -20}, {10, 10, -10}},            // 12 triangles, 6 quadrilaterals, moved down
        {5, {3, 3, 4, 4, 4}, {-2.5, -4.330127, 0}, {5, 4.330127, 20}},  // 8 triangles: two ends, three sides
        {6, {4, 4, 4, 4, 4, 4}, {0, 0, 0}, {5, 5, 5}},                  // halved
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

    // A corner inside a flat patch goes: caps fanned from their centres become hexagons.
    write(folder / "hex.obj", as_obj(centre_fanned_prism(6, 10, 20)));
    ASSERT_EQ(run(folder, tool + " import hex.obj -o hex.dat").status, 0);
    EXPECT_NE(run(folder, tool + " check hex.dat").out.find("object 0: 8 faces (8 listed), 18 edges, 12 vertices"),
              std::string::npos);
}

// The files in a folder, but for those named.
std::set<std::string> files_in(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// The process a mesh reader runs in, or 0 if the import has none (yet, or any more).
pid_t reader_of(pid_t import) {
    std::ifstream children("/proc/" + std::to_string(import) + "/task/" + std::to_string(import) + "/children");
    pid_t child = 0;
    children >> child;
    return child;
}

// True once process pid has path open: for a reader, once it is reading.
bool has_open(pid_t pid, const fs::path& path) {
    std::error_code error;
    for (fs::directory_iterator it("/proc/" + std::to_string(pid) + "/fd", error), end; !error && it != end;
         it.increment(error))
        if (fs::read_symlink(it->path(), error) == path) return true;
    return false;
}

// A process that has ended (or never was), whether or not anyone has waited for it yet.
bool ended(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    std::size_t name_end = text.rfind(')');
    return !stat || name_end == std::string::npos || text.compare(name_end + 2, 1, "Z") == 0;
}

// An import killed while its reader reads takes the reader with it. The reader is
// stopped first, so that nothing but the import's end can end it.
TEST(mesh_import, the_reader_ends_with_the_import) {
    fs::path folder = fresh_folder();
    std::vector<std::array<float, 9>> triangles(1000000);  // a reading of a second or so: 50 MB of STL
    for (std::size_t k = 0; k < triangles.size(); ++k) {
        float x = static_cast<float>(k) * 1e-5f;
        triangles[k] = {x, 0, 0, x, 1, 0, x, 0, 1};
    }
    {
        std::ofstream stl(folder / "large.stl", std::ios::binary);
        std::string header(80, ' ');
        auto count = static_cast<std::uint32_t>(triangles.size());
        stl.write(header.data(), 80);
        stl.write(reinterpret_cast<const char*>(&count), 4);
        for (const auto& t : triangles) {
            const float normal[3] = {0, 0, 1};
            const char attribute[2] = {0, 0};
            stl.write(reinterpret_cast<const char*>(normal), sizeof normal);
            stl.write(reinterpret_cast<const char*>(t.data()), sizeof(float) * 9);
            stl.write(attribute, 2);
        }
    }
    pid_t import = ::fork();
    ASSERT_GE(import, 0);
    if (import == 0) {
        ::freopen("/dev/null", "w", stdout);
        std::string large = (folder / "large.stl").string(), out = (folder / "robot.dat").string();
        ::execl(tool.c_str(), tool.c_str(), "import", "--fit", large.c_str(), "-o", out.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    pid_t reader = 0;
    for (int k = 0; k < 5000 && (reader == 0 || !has_open(reader, folder / "large.stl")); ++k) {
        reader = reader_of(import);
        ::usleep(1000);
    }
    ASSERT_TRUE(reader != 0 && has_open(reader, folder / "large.stl")) << "the import's reader never started reading";
    ::kill(reader, SIGSTOP);
    ::kill(import, SIGKILL);
    int status = 0;
    ::waitpid(import, &status, 0);
    bool gone = false;
    for (int k = 0; k < 500 && !gone; ++k) {
        gone = ended(reader);
        if (!gone) ::usleep(10000);
    }
    EXPECT_TRUE(gone) << "the reader outlived the import";
    if (!gone) ::kill(reader, SIGKILL);
}

// Only the formats robot parts come in reach Assimp; others are refused by their name,
// and no refusal quotes a file's bytes, whatever file a name points at.
TEST(mesh_import, formats_no_robot_uses_are_refused_by_name_and_no_message_quotes_a_file) {
    fs::path folder = fresh_folder();
    const std::string secret = "root:x:0:0:SECRET-TEXT:/root:/bin/sh\ndaemon:x:1:1:MORE-SECRET:/usr/sbin\n";
    for (const char* extension : {"md2", "q3o", "mdl", "hmp", "ase", "x", "blend", ""}) {
        std::string name = std::string("secret") + (*extension != 0 ? "." : "") + extension;
        write(folder / name, secret);
        run_result result = run(folder, tool + " import --fit " + name + " -o robot.dat");
        EXPECT_EQ(result.status, 1) << name;
        std::string reason = *extension != 0 ? "." + std::string(extension) + " is not a mesh format the import reads"
                                             : "its name has no extension to tell its format";
        EXPECT_EQ(result.out,
                  name + ": error: " + reason +
                      ": give it as STL, OBJ, PLY, OFF, COLLADA (.dae, .zae), glTF (.gltf, .glb), 3DS or FBX\n");
    }
    for (const char* extension : {"stl", "obj", "ply", "off", "dae", "zae", "gltf", "glb", "3ds", "fbx"}) {
        std::string name = std::string("secret.") + extension;
        write(folder / name, secret);
        run_result result = run(folder, tool + " import --fit " + name + " -o robot.dat");
        EXPECT_EQ(result.status, 1) << name;
        EXPECT_EQ(result.out.find("SECRET"), std::string::npos) << result.out;
        EXPECT_EQ(result.out.find("root:"), std::string::npos) << result.out;
    }
    EXPECT_FALSE(fs::exists(folder / "robot.dat"));
}

TEST(mesh_import, refuses_meshes_it_cannot_make_a_model_of_saying_where) {
    triangle_mesh open = box();
    open.faces.pop_back();
    triangle_mesh flipped_one = box();
    std::swap(flipped_one.faces[0][1], flipped_one.faces[0][2]);
    triangle_mesh inside_out = box();
    for (auto& f : inside_out.faces) std::swap(f[1], f[2]);
    const std::string tetrahedron = "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nf 1 3 2\nf 1 2 4\nf 1 4 3\nf 2 3 4\n";
    struct {
        const char* name;
        std::string mesh;
        std::string placement;
        int status;
        std::string message;
    } const cases[] = {
        {"open", as_obj(open), "", 1,
         "object 0 (mesh.obj): error: the surface is open: 3 edges border only one triangle, one from (0, 0, 10) to "
         "(0, 10, 0); use --fit to fit it\n"},
        {"one triangle flipped", as_obj(flipped_one), "", 1,
         "object 0 (mesh.obj): error: the surface is not turned one way: 3 edges are walked the same way by two "
         "triangles (flipped triangles, or more than two faces at an edge), one from (0, 0, 0) to (10, 10, 0); use "
         "--fit to fit it\n"},
        {"over capacity", as_obj(prism_mesh(60, 20, 10)), "", 1,
         "object 0 (mesh.obj): error: it has 62 faces, 180 edges and 120 vertices; that brings the faces to 62, 12 "
         "over "
         "the 50 the viewer holds; use --fit to fit it\n"},
        {"not a mesh", "this is not a mesh\n", "", 1, ""},
        {"a corner too large for a float",
         "v 0 0 0\nv 1e39 0 0\nv 0 1 0\nv 0 0 1\nf 1 3 2\nf 1 2 4\nf 1 4 3\nf 2 3 4\n", "", 1, ""},
        {"placed beyond the floats' range", tetrahedron, "--scale 1e39", 1,
         "mesh.obj: error: corner 1 (0, 1, 0) at --scale 1e+39 lies beyond the range of 32-bit floats\n"},
        {"placed where floats run corners together", tetrahedron, "--translate 1e9,0,0", 1,
         "mesh.obj: error: at --translate 1e+09,0,0, 32-bit floats can no longer tell its corners apart (corner 2 (1, "
         "0, 0) and corner 0 (0, 0, 0) fall on one point): place it nearer the origin, or at a larger scale\n"},
        {"inside out, turned outward", as_obj(inside_out), "", 0,
         "object 0 (mesh.obj): note: its faces pointed inward; they are turned to face outward\n"},
    };
    for (const auto& c : cases) {
        fs::path folder = fresh_folder();
        write(folder / "mesh.obj", c.mesh);
        write(folder / "robot.dat.tmp", "a file of the user's own");
        run_result result = run(folder, tool + " import " + c.placement + " mesh.obj -o robot.dat");
        EXPECT_EQ(result.status, c.status) << c.name << "\n" << result.out;
        if (c.status != 0) {
            EXPECT_EQ(result.out.find('\n'), result.out.size() - 1) << c.name << ": one line\n" << result.out;
        }
        if (!c.message.empty()) {
            EXPECT_EQ(result.out.substr(0, c.message.size()), c.message) << c.name;
        }
        std::set<std::string> expected{"mesh.obj", "robot.dat.tmp"};
        if (c.status == 0) expected.insert("robot.dat");
        EXPECT_EQ(files_in(folder), expected)
            << c.name << ": a refused import writes nothing, and nothing is left over";
    }
    // The inside-out box comes out as the very faces of the right one.
    fs::path folder = fresh_folder();
    write(folder / "inside_out.obj", as_obj(inside_out));
    write(folder / "box.obj", as_obj(box()));
    ASSERT_EQ(run(folder, tool + " import inside_out.obj -o turned.dat").status, 0);
    ASSERT_EQ(run(folder, tool + " import box.obj -o box.dat").status, 0);
    EXPECT_EQ(load_faces(folder / "turned.dat"), load_faces(folder / "box.dat"));
}

TEST(mesh_import, every_object_is_reported_and_named_within_its_file) {
    // Boxes in one OBJ file, two of them open: objects in file order, each problem reported.
    triangle_mesh open = box();
    open.faces.pop_back();
    fs::path folder = fresh_folder();
    write(folder / "arm.obj",
          as_obj(box(), "base") + as_obj(moved(open, {20, 0, 0}), "link1") + as_obj(moved(open, {40, 0, 0}), "link2"));
    run_result both = run(folder, tool + " import arm.obj -o robot.dat");
    EXPECT_EQ(both.status, 1);
    EXPECT_EQ(both.out,
              "object 1 (arm.obj, part link1): error: the surface is open: 3 edges border only one triangle, one from "
              "(20, 0, 10) to (20, 10, 0); use --fit to fit it\n"
              "object 2 (arm.obj, part link2): error: the surface is open: 3 edges border only one triangle, one from "
              "(40, 0, 10) to (40, 10, 0); use --fit to fit it\n");

    write(folder / "arm.obj", as_obj(box(), "base") + as_obj(moved(box(), {20, 0, 0}), "link1"));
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
                         static_cast<std::size_t>(x)) *
                        3;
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
        vec3 point = vec3::Zero();  // in the object's own frame
        int width, height;
    } const cases[] = {
        {{0, 0, 0}, 0, {10, 10, -22}, 400, 400},  {{0, 0, 0}, 1, {20, 0, 6.5}, 400, 400},
        {{0, 0, 0}, 2, {60, 0, 4}, 400, 400},     {{90, 0, 0}, 2, {60, 0, 4}, 400, 400},  // the base turns everything
        {{0, 40, 0}, 1, {20, 0, 6.5}, 400, 400},                                          // joint 1 lifts link 1
        {{0, 40, 0}, 2, {60, 0, 4}, 400, 400},                                            // and link 2 with it
        {{0, 0, -60}, 2, {60, 0, 4}, 400, 400},                                           // joint 2 turns link 2 alone
        {{30, -20, 70}, 2, {60, 0, 4}, 640, 320},
    };
    for (const auto& c : cases) {
        std::string pose =
            std::to_string(c.pose[0]) + "," + std::to_string(c.pose[1]) + "," + std::to_string(c.pose[2]);
        std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
        ASSERT_EQ(
            run(folder, tool + " render '" QUORVANE_EXAMPLE_MODEL "' -o arm.png --pose " + pose + " --size " + size)
                .status,
            0);
        picture p = read_png(folder / "arm.png");
        ASSERT_EQ(p.width, c.width);
        ASSERT_EQ(p.height, c.height);
        vec3 world =
            transform_point(object_transform({c.pose[0], c.pose[1], c.pose[2]}, static_cast<int>(c.object)), c.point);
        std::array<double, 2> at = window_position(world, c.width, c.height);
        const int colour_of_object[] = {0, 2, 1};  // red base, blue link 1, green link 2
        EXPECT_EQ(dominant(p.at(static_cast<int>(at[0]), static_cast<int>(at[1]))), colour_of_object[c.object])
            << "pose " << pose << ", object " << c.object;
        EXPECT_EQ(dominant(p.at(0, 0)), -1) << "the background is black";
        EXPECT_EQ(dominant(p.at(c.width - 1, c.height - 1)), -1) << "the background is black";
    }
}

}  // namespace
