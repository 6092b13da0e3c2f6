// Importing a URDF arm whose meshes hold about 200,000 triangles: the whole command,
// `quorvane-model import arm.urdf -o robot.dat` (start-up, the URDF, each mesh read in
// its own limited process, the fit, the written and checked model), against Assimp
// reading the same meshes alone in this process with the reader's own flags, which is
// the least any import of them must do. The ratio is for information: the target is
// the import's own time, within 2 s, and that is what the table's target column holds.
//
// The arm is written once, in a temporary folder: four links of 45,300 triangles and two
// smaller parts of 10,000, as binary STL. Runs go in rounds of one import and one
// baseline read, in turns, so that the machine's drift falls on both; each figure is the
// median over the rounds. --benchmark_repetitions=N sets their number; other
// --benchmark_ flags are ignored.
//   urdf_bench ROWS NOTES LOG [--benchmark_repetitions=N]
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_report.h"
#include "robot_files.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int default_rounds = 21;
constexpr double required_ms = 2000;

struct arm_mesh {
    const char* file;
    int sides, rings;
    double radius, length;  // in metres
};

// 4 x 45,300 + 2 x 10,000 = 201,200 triangles.
const arm_mesh meshes[] = {
    {"base.stl", 150, 150, 0.09, 0.1},   {"turret.stl", 150, 150, 0.06, 0.2}, {"upper.stl", 150, 150, 0.04, 0.3},
    {"motor.stl", 100, 49, 0.035, 0.08}, {"fore.stl", 150, 150, 0.03, 0.25},  {"hand.stl", 100, 49, 0.03, 0.06},
};

const char* const urdf =
    "<robot name=\"bench_arm\">\n"
    "  <link name=\"base\"><visual><origin rpy=\"0 -1.5707963 0\"/><geometry><mesh filename=\"meshes/base.stl\"/></geometry></visual></link>\n"
    "  <joint name=\"pan\" type=\"continuous\"><parent link=\"base\"/><child link=\"turret\"/>\n"
    "    <origin xyz=\"0 0 0.1\"/><axis xyz=\"0 0 1\"/></joint>\n"
    "  <link name=\"turret\"><visual><origin rpy=\"0 -1.5707963 0\"/><geometry><mesh filename=\"meshes/turret.stl\"/></geometry></visual></link>\n"
    "  <joint name=\"lift\" type=\"continuous\"><parent link=\"turret\"/><child link=\"upper\"/>\n"
    "    <origin xyz=\"0 0 0.2\"/><axis xyz=\"0 1 0\"/></joint>\n"
    "  <link name=\"upper\">\n"
    "    <visual><geometry><mesh filename=\"meshes/upper.stl\"/></geometry></visual>\n"
    "    <visual><origin xyz=\"0.05 0.06 0\" rpy=\"0 0 1.5707963\"/><geometry><mesh filename=\"meshes/motor.stl\"/></geometry></visual>\n"
    "  </link>\n"
    "  <joint name=\"elbow\" type=\"continuous\"><parent link=\"upper\"/><child link=\"fore\"/>\n"
    "    <origin xyz=\"0.3 0 0\"/><axis xyz=\"0 1 0\"/></joint>\n"
    "  <link name=\"fore\">\n"
    "    <visual><geometry><mesh filename=\"meshes/fore.stl\"/></geometry></visual>\n"
    "    <visual><origin xyz=\"0.25 0 0\"/><geometry><mesh filename=\"meshes/hand.stl\"/></geometry></visual>\n"
    "  </link>\n"
    "</robot>\n";

double now_ms() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Runs the import to its end; its time in ms, or a negative number if it failed.
double time_import(const std::string& tool, const fs::path& folder) {
    std::string urdf_path = (folder / "arm.urdf").string(), out = (folder / "robot.dat").string();
    std::vector<char*> argv{const_cast<char*>(tool.c_str()), const_cast<char*>("import"),
                            const_cast<char*>(urdf_path.c_str()), const_cast<char*>("-o"), const_cast<char*>(out.c_str()),
                            nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    double start = now_ms();
    pid_t pid = 0;
    int failed = posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    double elapsed = now_ms() - start;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? elapsed : -1;
}

// Reads every mesh with Assimp as the import's reader does; the time in ms, or negative.
double time_baseline(const fs::path& folder, std::size_t& triangles) {
    double start = now_ms();
    triangles = 0;
    for (const arm_mesh& m : meshes) {
        Assimp::Importer importer;
        const aiScene* scene =
            importer.ReadFile((folder / "meshes" / m.file).string(), aiProcess_ValidateDataStructure | aiProcess_Triangulate);
        if (scene == nullptr) return -1;
        for (unsigned i = 0; i < scene->mNumMeshes; ++i) triangles += scene->mMeshes[i]->mNumFaces;
    }
    return now_ms() - start;
}

}  // namespace

int main(int argc, char** argv) {
    bench_files files;
    if (!parse_bench_files(argc, argv, files)) return 2;
    int rounds = rounds_from(argc, argv, default_rounds);

    fs::path folder = fs::temp_directory_path() / ("quorvane_urdf_bench_" + std::to_string(::getpid()));
    fs::create_directories(folder / "meshes");
    for (const arm_mesh& m : meshes)
        write_binary_stl(folder / "meshes" / m.file, tube_mesh(m.sides, m.rings, m.radius, m.length));
    write_text(folder / "arm.urdf", urdf);

    std::vector<double> project, baseline;
    std::size_t triangles = 0;
    std::ofstream log(files.log, std::ios::app);
    for (int round = 0; round < rounds; ++round) {
        double p = 0, b = 0;
        if (round % 2 == 0) {
            p = time_import(QUORVANE_MODEL_TOOL, folder);
            b = time_baseline(folder, triangles);
        } else {
            b = time_baseline(folder, triangles);
            p = time_import(QUORVANE_MODEL_TOOL, folder);
        }
        if (p < 0 || b < 0) {
            std::fprintf(stderr, "urdf_bench: the %s failed in round %d\n", p < 0 ? "import" : "baseline read", round);
            fs::remove_all(folder);
            return 1;
        }
        log << "import_urdf round " << round << ": import " << p << " ms, Assimp alone " << b << " ms\n";
        project.push_back(p);
        baseline.push_back(b);
    }
    fs::remove_all(folder);

    double p = median(project), b = median(baseline);
    append_row(files, "import_urdf", p, b, p / b, required_ms);  // the target is the time itself
    char note[240];
    std::snprintf(note, sizeof note,
                  "import_urdf: a URDF arm of %zu triangles in 6 meshes imports in %.0f ms (median of %d), %s the %.0f ms "
                  "required; the slowest round took %.0f ms",
                  triangles, p, rounds, p < required_ms ? "within" : "OVER", required_ms,
                  *std::max_element(project.begin(), project.end()));
    append_note(files, note);
    return 0;
}
