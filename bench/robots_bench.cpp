// Importing each real arm of the tests' table (support/real_robots.h: Debian's dart-doc
// arms, the shared robots folder's, and its vendor descriptions in xacro), the whole
// command as a user runs it, against Assimp reading the same visual meshes in this
// process with the mesh reader's own settings and post-processing: the least any import
// of the arm must do. One row an arm, arm_NAME, whose target is a ratio of 20; and one,
// arms_all, of the arms' medians added up, whose target is a ratio of 5. The import's
// processor time, its mesh readers' included, is in each row's note: on a busy machine
// the clock's time is more than the work.
//
// Runs go in rounds of one import and one baseline read, in turns; each figure is the
// median over the rounds. --benchmark_repetitions=N sets their number.
//   robots_bench ROWS NOTES LOG [--benchmark_repetitions=N]
#include <assimp/config.h>
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_report.h"
#include "program_run.h"
#include "real_robots.h"
#include "reference_render.h"
#include "scratch_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr int default_rounds = 5;
constexpr double arm_ratio = 20;
constexpr double all_ratio = 5;

// Whole milliseconds, for the notes.
std::string whole(double ms) { return std::to_string(std::lround(ms)); }

// Reads each file as the import's mesh reader does (its components removed, COLLADA's up
// axis ignored, validated and triangulated): the time in ms, or negative if one fails.
double time_reads(const std::vector<std::string>& files, std::size_t& triangles) {
    double start = now_ms();
    triangles = 0;
    for (const std::string& file : files) {
        Assimp::Importer importer;
        importer.SetPropertyBool(AI_CONFIG_IMPORT_COLLADA_IGNORE_UP_DIRECTION, true);
        importer.SetPropertyInteger(AI_CONFIG_PP_RVC_FLAGS,
                                    aiComponent_CAMERAS | aiComponent_LIGHTS | aiComponent_ANIMATIONS |
                                        aiComponent_TEXTURES | aiComponent_MATERIALS | aiComponent_BONEWEIGHTS |
                                        aiComponent_NORMALS | aiComponent_TANGENTS_AND_BITANGENTS | aiComponent_COLORS |
                                        aiComponent_TEXCOORDS);
        const aiScene* scene = importer.ReadFile(file, aiProcess_RemoveComponent);
        if (scene != nullptr)
            scene = importer.ApplyPostProcessing(aiProcess_ValidateDataStructure | aiProcess_Triangulate);
        if (scene == nullptr) return -1;
        for (unsigned i = 0; i < scene->mNumMeshes; ++i) triangles += scene->mMeshes[i]->mNumFaces;
    }
    return now_ms() - start;
}

struct arm_result {
    double import_ms = 0, read_ms = 0;
};

// Rounds of one import and one read of the arm, in turns; false if either fails.
bool time_arm(const real_robot& robot, const std::vector<std::string>& meshes, const fs::path& scratch, int rounds,
              const bench_files& files, std::ofstream& log, arm_result& result) {
    std::string command = "cd '" + scratch.string() + "' && exec '" QUORVANE_MODEL_TOOL "' import '" + robot.urdf +
                          "' " + robot.arguments + " " + robot.package_option + " -o robot.dat >/dev/null 2>&1";
    std::vector<double> imports, reads, cpu;
    std::size_t triangles = 0;
    for (int round = 0; round < rounds; ++round) {
        fs::remove(scratch / "robot.dat");
        program_run import;
        double b = 0;
        if (round % 2 == 0) {
            import = run_program({"/bin/sh", "-c", command});
            b = time_reads(meshes, triangles);
        } else {
            b = time_reads(meshes, triangles);
            import = run_program({"/bin/sh", "-c", command});
        }
        double p = import.ok ? import.ms : -1, used = import.user_ms + import.system_ms;
        if (p < 0 || b < 0) {
            std::fprintf(stderr, "robots_bench: %s: the %s failed in round %d\n", robot.name.c_str(),
                         p < 0 ? "import" : "read", round);
            return false;
        }
        log << "arm_" << robot.name << " round " << round << ": import " << p << " ms (processor " << used
            << " ms), read " << b << " ms\n";
        imports.push_back(p);
        reads.push_back(b);
        cpu.push_back(used);
    }
    result = {median(imports), median(reads)};
    std::string row = "arm_" + robot.name;
    append_row(files, row.c_str(), result.import_ms, result.read_ms, result.import_ms / result.read_ms, arm_ratio);
    append_note(files, row + ": " + robot.title + ", " + std::to_string(meshes.size()) + " visual meshes, " +
                           std::to_string(triangles) + " triangles; import " + whole(result.import_ms) +
                           " ms (processor " + whole(median(cpu)) + " ms), read " + whole(result.read_ms) +
                           " ms, medians of " + std::to_string(rounds));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    bench_files files;
    if (!parse_bench_files(argc, argv, files)) return 2;
    int rounds = rounds_from(argc, argv, default_rounds);
    std::ofstream log(files.log, std::ios::app);
    scratch_folder scratch("robots_bench");

    bool failed = false;
    arm_result all;
    int arms = 0;
    for (const real_robot& robot : real_robots(QUORVANE_ROBOTS_DIR)) {
        std::vector<std::string> meshes;
        std::string why;
        if (!visual_mesh_files(robot.reference, robot.packages, meshes, why)) {
            std::fprintf(stderr, "robots_bench: %s: %s\n", robot.name.c_str(), why.c_str());
            failed = true;
            continue;
        }
        arm_result r;
        if (!time_arm(robot, meshes, scratch.path, rounds, files, log, r)) {
            failed = true;
            continue;
        }
        all.import_ms += r.import_ms;
        all.read_ms += r.read_ms;
        ++arms;
    }
    if (arms > 0) {
        append_row(files, "arms_all", all.import_ms, all.read_ms, all.import_ms / all.read_ms, all_ratio);
        append_note(files, "arms_all: the " + std::to_string(arms) +
                               " arms' medians added up, imports against reads of their meshes");
    }
    return failed ? 1 : 0;
}
