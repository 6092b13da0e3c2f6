// import --fit of a generated closed mesh of a million triangles (binary STL, a motor
// housing finely turned), against Assimp reading the same file alone: wall time and the
// peak resident memory of the whole process tree (the import's reader is a child).
//
// The runs go in rounds of one run of each program, the order turning from round to
// round; each figure is the median over the rounds. --benchmark_repetitions=N sets their
// number and other --benchmark_ flags are ignored.
//   import_fit_bench ROWS NOTES LOG [--benchmark_repetitions=N]

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_report.h"
#include "mesh_files.h"
#include "program_run.h"
#include "scratch_folder.h"

namespace {

constexpr int default_rounds = 11;
constexpr double time_target = 1.5;
constexpr double memory_target = 2.0;

// A housing of revolution: its profile sampled finely enough, turned in enough segments,
// that the mesh has a million triangles.
triangle_mesh million_triangles() {
    constexpr int segments = 1000, rings = 500;  // 2 * segments * (rings - 1) + 2 * segments
    std::vector<std::array<double, 2>> profile{{0, 0}};
    for (int k = 0; k < rings; ++k) {
        double t = static_cast<double>(k) / (rings - 1), z = 100 * t;
        profile.push_back({30 + 4 * std::sin(3.14159265 * t) + (z > 80 ? -(z - 80) * 0.9 : 0), z});
    }
    profile.push_back({0, 100});
    return revolved(profile, segments);
}

}  // namespace

int main(int argc, char** argv) {
    bench_files files;
    if (!parse_bench_files(argc, argv, files)) return 2;
    int rounds = rounds_from(argc, argv, default_rounds);

    scratch_folder scratch("import_bench");
    const std::filesystem::path& folder = scratch.path;
    std::string mesh = (folder / "housing.stl").string(), model = (folder / "robot.dat").string();
    triangle_mesh housing = million_triangles();
    std::ofstream(mesh, std::ios::binary) << as_binary_stl(housing);

    const std::vector<std::string> project{QUORVANE_MODEL_TOOL, "import", "--fit", mesh, "-o", model};
    const std::vector<std::string> baseline{QUORVANE_ASSIMP_READ_ONLY, mesh};
    std::vector<double> project_ms, baseline_ms, project_kib, baseline_kib;
    bool failed = false;
    for (int round = 0; round < rounds; ++round) {
        for (int k = 0; k < 2; ++k) {
            bool project_turn = (round + k) % 2 == 0;
            program_run f = run_program(project_turn ? project : baseline);
            failed = failed || !f.ok;
            (project_turn ? project_ms : baseline_ms).push_back(f.ms);
            (project_turn ? project_kib : baseline_kib).push_back(static_cast<double>(f.peak_kib));
        }
    }
    if (failed) {
        std::fprintf(stderr, "import_fit_bench: a run failed\n");
        return 1;
    }
    double p = median(project_ms), b = median(baseline_ms);
    append_row(files, "import_fit", p, b, p / b, time_target);
    double pk = median(project_kib), bk = median(baseline_kib);
    append_row(files, "import_fit_rss", pk, bk, pk / bk, memory_target);
    append_note(files, "import_fit: import --fit of a " + std::to_string(housing.faces.size()) +
                           "-triangle binary STL against Assimp reading it alone; " + std::to_string(rounds) +
                           " interleaved rounds, medians; memory is the peak of the process tree");
    return 0;
}
