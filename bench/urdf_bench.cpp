// Importing URDF arms, in two rows. import_urdf: an arm whose meshes hold about 200,000
// triangles, the whole command,
// `quorvane-model import arm.urdf -o robot.dat` (start-up, the URDF, each mesh read in
// its own limited process, the fit, the written and checked model), against Assimp
// reading the same meshes alone in this process with the reader's own flags, which is
// the least any import of them must do. The ratio is for information: the target is
// the import's own time, within 2 s, and that is what the table's target column holds.
// Each row's note gives the import's processor time too, user and system, its mesh
// readers' included: on a busy machine the clock's time is more than the work.
//
// import_urdf_visuals: the same arm with 500 more visuals of one 2,000-triangle mesh,
// against Assimp reading its meshes and the small one's triangles copied 500 times.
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

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_report.h"
#include "program_run.h"
#include "robot_files.h"
#include "scratch_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr int default_rounds = 21;
constexpr double required_ms = 2000;
constexpr int many_visuals = 500;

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
    "  <link name=\"base\"><visual><origin rpy=\"0 -1.5707963 0\"/><geometry><mesh "
    "filename=\"meshes/base.stl\"/></geometry></visual></link>\n"
    "  <joint name=\"pan\" type=\"continuous\"><parent link=\"base\"/><child link=\"turret\"/>\n"
    "    <origin xyz=\"0 0 0.1\"/><axis xyz=\"0 0 1\"/></joint>\n"
    "  <link name=\"turret\"><visual><origin rpy=\"0 -1.5707963 0\"/><geometry><mesh "
    "filename=\"meshes/turret.stl\"/></geometry></visual></link>\n"
    "  <joint name=\"lift\" type=\"continuous\"><parent link=\"turret\"/><child link=\"upper\"/>\n"
    "    <origin xyz=\"0 0 0.2\"/><axis xyz=\"0 1 0\"/></joint>\n"
    "  <link name=\"upper\">\n"
    "    <visual><geometry><mesh filename=\"meshes/upper.stl\"/></geometry></visual>\n"
    "    <visual><origin xyz=\"0.05 0.06 0\" rpy=\"0 0 1.5707963\"/><geometry><mesh "
    "filename=\"meshes/motor.stl\"/></geometry></visual>\n"
    "  </link>\n"
    "  <joint name=\"elbow\" type=\"continuous\"><parent link=\"upper\"/><child link=\"fore\"/>\n"
    "    <origin xyz=\"0.3 0 0\"/><axis xyz=\"0 1 0\"/></joint>\n"
    "  <link name=\"fore\">\n"
    "    <visual><geometry><mesh filename=\"meshes/fore.stl\"/></geometry></visual>\n"
    "    <visual><origin xyz=\"0.25 0 0\"/><geometry><mesh filename=\"meshes/hand.stl\"/></geometry></visual>\n"
    "  </link>\n"
    "</robot>\n";

// Runs the import to its end: its time and processor time (its mesh readers' included).
program_run time_import(const fs::path& folder) {
    return run_program(
        {QUORVANE_MODEL_TOOL, "import", (folder / "arm.urdf").string(), "-o", (folder / "robot.dat").string()});
}

// The least any import of the many visuals must do beyond the arm's own meshes: the six
// meshes and the small one read by Assimp, and the small one's triangles copied into
// place once for each visual. The time in ms, or negative.
double time_visuals_baseline(const fs::path& folder);

// Reads every mesh with Assimp as the import's reader does; the time in ms, or negative.
double time_baseline(const fs::path& folder, std::size_t& triangles) {
    double start = now_ms();
    triangles = 0;
    for (const arm_mesh& m : meshes) {
        Assimp::Importer importer;
        const aiScene* scene = importer.ReadFile((folder / "meshes" / m.file).string(),
                                                 aiProcess_ValidateDataStructure | aiProcess_Triangulate);
        if (scene == nullptr) return -1;
        for (unsigned i = 0; i < scene->mNumMeshes; ++i) triangles += scene->mMeshes[i]->mNumFaces;
    }
    return now_ms() - start;
}

double time_visuals_baseline(const fs::path& folder) {
    std::size_t triangles = 0;
    double start = now_ms();
    if (time_baseline(folder, triangles) < 0) return -1;
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile((folder / "meshes" / "bolt.obj").string(),
                                             aiProcess_ValidateDataStructure | aiProcess_Triangulate);
    if (scene == nullptr || scene->mNumMeshes == 0) return -1;
    const aiMesh* mesh = scene->mMeshes[0];
    std::vector<std::array<float, 3>> placed;
    for (int k = 0; k < many_visuals; ++k)
        for (unsigned f = 0; f < mesh->mNumFaces; ++f)
            for (unsigned c = 0; c < 3; ++c) {
                const aiVector3D& v = mesh->mVertices[mesh->mFaces[f].mIndices[c]];
                placed.push_back({v.x + static_cast<float>(k), v.y, v.z});
            }
    return placed.empty() ? -1 : now_ms() - start;
}

// One row: rounds of the import and the baseline in turns, their medians, and a note.
struct scenario {
    const char* row;
    std::string what;  // "a URDF arm of 201,200 triangles in 6 meshes", for the note
    double (*baseline)(const fs::path& folder);
};

int run_rows(const scenario& s, const fs::path& folder, int rounds, const bench_files& files, std::ofstream& log) {
    std::vector<double> project, baseline, user, system;
    for (int round = 0; round < rounds; ++round) {
        double p = 0, b = 0;
        program_run import;
        if (round % 2 == 0) {
            import = time_import(folder);
            p = import.ok ? import.ms : -1;
            b = s.baseline(folder);
        } else {
            b = s.baseline(folder);
            import = time_import(folder);
            p = import.ok ? import.ms : -1;
        }
        if (p < 0 || b < 0) {
            std::fprintf(stderr, "urdf_bench: the %s of %s failed in round %d\n", p < 0 ? "import" : "baseline", s.row,
                         round);
            return 1;
        }
        log << s.row << " round " << round << ": import " << p << " ms (user " << import.user_ms << " ms, system "
            << import.system_ms << " ms), baseline " << b << " ms\n";
        project.push_back(p);
        user.push_back(import.user_ms);
        system.push_back(import.system_ms);
        baseline.push_back(b);
    }
    double p = median(project), b = median(baseline);
    append_row(files, s.row, p, b, p / b, required_ms);  // the target is the time itself
    char note[480];
    std::snprintf(note, sizeof note,
                  "%s: %s imports in %.0f ms (median of %d), %s the %.0f ms required; the slowest round took %.0f ms; "
                  "processor time %.0f ms user, %.0f ms system (medians, mesh readers included)",
                  s.row, s.what.c_str(), p, rounds, p < required_ms ? "within" : "OVER", required_ms,
                  *std::max_element(project.begin(), project.end()), median(user), median(system));
    append_note(files, note);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    bench_files files;
    if (!parse_bench_files(argc, argv, files)) return 2;
    int rounds = rounds_from(argc, argv, default_rounds);
    std::ofstream log(files.log, std::ios::app);

    scratch_folder scratch("urdf_bench");
    const fs::path& folder = scratch.path;
    fs::create_directories(folder / "meshes");
    for (const arm_mesh& m : meshes)
        write_binary_stl(folder / "meshes" / m.file, tube_mesh(m.sides, m.rings, m.radius, m.length));
    write_text(folder / "arm.urdf", urdf);
    std::size_t triangles = 0;
    time_baseline(folder, triangles);
    int failed = run_rows({"import_urdf", "a URDF arm of " + std::to_string(triangles) + " triangles in 6 meshes",
                           [](const fs::path& f) {
                               std::size_t t = 0;
                               return time_baseline(f, t);
                           }},
                          folder, rounds, files, log);

    // The same arm with 500 more visuals of one small mesh on its forearm: placing shapes
    // must cost what their triangles do, however many there are.
    write_obj(folder / "meshes" / "bolt.obj", tube_mesh(20, 49, 0.004, 0.01));
    std::string many = urdf;
    std::string visuals;
    for (int k = 0; k < many_visuals; ++k)
        visuals += "    <visual><origin xyz=\"" + std::to_string(0.0005 * (k % 25)) + " 0.03 " +
                   std::to_string(0.001 * (k / 25)) +
                   "\"/><geometry><mesh filename=\"meshes/bolt.obj\"/></geometry></visual>\n";
    many.insert(many.find("  </link>\n</robot>"), visuals);
    write_text(folder / "arm.urdf", many);
    if (failed == 0)
        failed = run_rows({"import_urdf_visuals",
                           "the arm with " + std::to_string(many_visuals) + " more visuals of one 2,000-triangle mesh",
                           time_visuals_baseline},
                          folder, rounds, files, log);
    return failed;
}
