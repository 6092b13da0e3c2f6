// Meshes read as the robotics tools that load URDF read them: vertices as the file writes
// them, in its unit (COLLADA's <unit> applies, its up axis does not), with --up for a
// Y-up mesh in a plain import; a COLLADA file's duplicate camera names do not refuse it;
// a sliver that 32-bit floats collapse is dropped from a fit and counted; and a PLY or STL
// file cut short is refused at once from its header.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "command_run.h"
#include "model/face_walk.h"
#include "model/model_reader.h"
#include "model/robot_store.h"
#include "robot_files.h"
#include "walked_faces.h"

namespace {

namespace fs = std::filesystem;

const std::string tool = QUORVANE_MODEL_TOOL;

struct extent {
    std::array<double, 3> low{1e30, 1e30, 1e30}, high{-1e30, -1e30, -1e30};
};

// The box of an object of the model file, as the viewer's reader loads it.
extent extent_of_object(const fs::path& model, int object) {
    load_error error;
    extent e;
    EXPECT_TRUE(load_model(model.c_str(), error)) << error.text.data();
    for (const walked_face& w : walked_faces(object))
        for (const geometry::vec3& c : w.corners)
            for (int a = 0; a < 3; ++a) {
                const auto s = static_cast<std::size_t>(a);
                e.low[s] = std::min(e.low[s], c[a]);
                e.high[s] = std::max(e.high[s], c[a]);
            }
    return e;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace

TEST(robot_meshes, coordinates_are_taken_as_the_file_writes_them_in_its_unit) {
    // A box 10 x 20 x 30 in the file's units; the model keeps its corners exactly.
    const triangle_mesh tall = box_mesh({0, 0, 0}, {10, 20, 30});
    const triangle_mesh lying = box_mesh({0, 0, 0}, {10, 30, 20});        // as a Y-up tool writes the same box
    const triangle_mesh on_its_side = box_mesh({0, 0, 0}, {30, 20, 10});  // and an X-up one
    struct {
        const char* name;
        std::string file, text, options;
        extent expected;
    } const cases[] = {
        {"Z_UP COLLADA in millimetres",
         "box.dae",
         collada_text(tall, 0.001, "Z_UP"),
         "",
         {{0, 0, 0}, {0.01, 0.02, 0.03}}},
        {"Y_UP COLLADA: its up axis is not applied",
         "box.dae",
         collada_text(tall, 0.001, "Y_UP"),
         "",
         {{0, 0, 0}, {0.01, 0.02, 0.03}}},
        {"COLLADA with two cameras of one name",
         "box.dae",
         collada_text(tall, 1, "Z_UP", true),
         "",
         {{0, 0, 0}, {10, 20, 30}}},
        {"a Y-up OBJ stood up with --up y", "box.obj", as_obj(lying), "--up y", {{0, -20, 0}, {10, 0, 30}}},
        {"an X-up OBJ stood up with --up x, then scaled",
         "box.obj",
         as_obj(on_its_side),
         "--up x --scale 2",
         {{-20, 0, 0}, {0, 40, 60}}},
        {"--up z is as written", "box.obj", as_obj(tall), "--up z", {{0, 0, 0}, {10, 20, 30}}},
    };
    for (const auto& c : cases) {
        fs::path folder = fresh_folder();
        write_text(folder / c.file, c.text);
        run_result result = run(folder, tool + " import " + c.options + " " + c.file + " -o robot.dat");
        ASSERT_EQ(result.status, 0) << c.name << "\n" << result.out << result.err;
        extent got = extent_of_object(folder / "robot.dat", 0);
        for (std::size_t a = 0; a < 3; ++a) {
            EXPECT_NEAR(got.low[a], c.expected.low[a], 1e-6) << c.name << ", axis " << a;
            EXPECT_NEAR(got.high[a], c.expected.high[a], 1e-6) << c.name << ", axis " << a;
        }
    }
}

TEST(robot_meshes, a_z_up_collada_forearm_in_millimetres_lands_where_the_stl_does) {
    // The test arm's forearm, once as its binary STL with scale 0.001 and once as a Z_UP
    // COLLADA file whose <unit> is the millimetre, with scale 1: one model.
    fs::path folder = fresh_folder();
    write_test_arm(folder);
    ASSERT_EQ(run(folder, tool + " import arm.urdf -o stl.dat").status, 0);
    test_arm arm;
    arm.forearm_mesh = "meshes/fore.dae";
    arm.forearm_scale = "1 1 1";
    write_text(folder / "meshes/fore.dae", collada_text(test_arm_forearm(), 0.001, "Z_UP", true));
    write_text(folder / "arm.urdf", urdf_text(arm));
    run_result result = run(folder, tool + " import arm.urdf -o dae.dat");
    ASSERT_EQ(result.status, 0) << result.out;
    for (int object = 0; object < 3; ++object) {
        extent stl = extent_of_object(folder / "stl.dat", object), dae = extent_of_object(folder / "dae.dat", object);
        for (std::size_t a = 0; a < 3; ++a) {
            EXPECT_NEAR(stl.low[a], dae.low[a], 1e-3) << "object " << object << ", axis " << a;
            EXPECT_NEAR(stl.high[a], dae.high[a], 1e-3) << "object " << object << ", axis " << a;
        }
    }
}

TEST(robot_meshes, a_sliver_that_floats_collapse_is_dropped_from_a_fit_and_counted) {
    // The forearm box (in mm) and one more triangle two of whose corners are neighbouring
    // floats at its far end, 250 mm along it: one float once placed on the arm, at 0.133
    // model units to the millimetre, 73 units out along the model's x (the upper arm level).
    triangle_mesh fore = test_arm_forearm();
    int first = static_cast<int>(fore.corners.size());
    fore.corners.push_back({250, 0, 0});
    fore.corners.push_back({250.00002, 0, 0});
    fore.corners.push_back({250, 5, 0});
    fore.faces.push_back({first, first + 1, first + 2});
    fs::path folder = fresh_folder();
    test_arm level;
    level.elbow_origin = "0.3 0 0";
    write_test_arm(folder, level);
    write_binary_stl(folder / "meshes/fore.stl", fore);
    run_result result = run(folder, tool + " import arm.urdf -o robot.dat");
    ASSERT_EQ(result.status, 0) << result.out;
    const std::string note =
        "note: link fore: mesh meshes/fore.stl (./meshes/fore.stl): 1 of its 13 triangles is a "
        "sliver whose corners fall on one point in 32-bit floats, and say nothing of its shape: left out";
    std::vector<std::string> lines = lines_of(result.out);
    EXPECT_NE(std::find(lines.begin(), lines.end(), note), lines.end()) << result.out;
    EXPECT_EQ(run(folder, tool + " check --strict robot.dat").status, 0);
}

TEST(robot_meshes, a_ply_or_stl_file_cut_short_is_refused_at_once_from_its_header) {
    const triangle_mesh box = box_mesh({0, 0, 0}, {1, 1, 1});
    std::ostringstream ascii_ply;
    ascii_ply << "ply\nformat ascii 1.0\nelement vertex 8\nproperty float x\nproperty float y\nproperty float z\n"
              << "element face 12\nproperty list uchar int vertex_indices\nend_header\n";
    for (const auto& c : box.corners) ascii_ply << c[0] << " " << c[1] << " " << c[2] << "\n";
    for (const auto& f : box.faces) ascii_ply << "3 " << f[0] << " " << f[1] << " " << f[2] << "\n";
    const std::string ply = ascii_ply.str();
    std::string header_only = ply.substr(0, ply.find("end_header") + 11);
    fs::path folder = fresh_folder();
    write_binary_stl(folder / "whole.stl", box);
    std::ifstream in(folder / "whole.stl", std::ios::binary);
    std::string stl{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    struct {
        const char* name;
        std::string file, bytes, line;
    } const cases[] = {
        {"a PLY header cut off", "cut.ply", ply.substr(0, 60),
         "cut.ply: error: the PLY header never ends (no end_header line): the file is cut short or is not PLY"},
        {"a PLY with its header only", "cut.ply", header_only,
         "cut.ply: error: the PLY header promises 8 vertex, 12 face elements, at least 71 bytes after the header, but "
         "the file holds only 0 bytes there: it is at least 71 bytes short"},
        {"a binary STL cut in half", "cut.stl", stl.substr(0, stl.size() / 2),
         "cut.stl: error: the binary STL header promises 12 triangles, 684 bytes, but the file holds only 342 bytes: "
         "it "
         "is 342 bytes short"},
    };
    for (const auto& c : cases) {
        write_text(folder / c.file, c.bytes);
        auto started = std::chrono::steady_clock::now();
        run_result result = run(folder, tool + " import --fit " + c.file + " -o robot.dat");
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        EXPECT_EQ(result.status, 1) << c.name;
        EXPECT_EQ(lines_of(result.out), std::vector<std::string>{c.line}) << c.name;
        EXPECT_LT(seconds, 5) << c.name << ": refused from the header, not by the reader's deadline";
        EXPECT_FALSE(fs::exists(folder / "robot.dat")) << c.name;
    }
    // The whole files import.
    write_text(folder / "whole.ply", ply);
    EXPECT_EQ(run(folder, tool + " import --fit whole.ply -o ply.dat").status, 0);
    EXPECT_EQ(run(folder, tool + " import --fit whole.stl -o stl.dat").status, 0);
}
