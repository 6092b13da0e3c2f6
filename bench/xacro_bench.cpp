// Expanding the vendor descriptions in xacro of the shared robots folder, a row each:
// the toolkit's expansion of the description with its manifest's arguments, in this
// process, against urdfdom reading xacro's own expansion of it (expanded/NAME.urdf), the
// least a reader of the robot must do. The target is the expansion's own time, within
// 50 ms. Runs go in rounds of one expansion and one read, in turns; each figure is the
// median over the rounds.
//   xacro_bench ROWS NOTES LOG [--benchmark_repetitions=N]
#include <urdf_parser/urdf_parser.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench_report.h"
#include "real_robots.h"
#include "urdf/robot_import.h"
#include "xacro/expand.h"

namespace {

namespace fs = std::filesystem;

constexpr int default_rounds = 51;
constexpr double required_ms = 50;

// Each vendor description with its arguments as the expansion takes them.
struct described_robot {
    vendor_xacro robot;
    std::map<std::string, std::string> args;
};

std::vector<described_robot> manifest_robots(const fs::path& folder) {
    std::vector<described_robot> robots;
    for (const vendor_xacro& x : vendor_xacros(folder.string())) {
        described_robot r{x, {}};
        std::stringstream words(x.arguments);
        for (std::string word; words >> word;)
            if (std::size_t at = word.find(":="); at != std::string::npos)
                r.args[word.substr(0, at)] = word.substr(at + 2);
        robots.push_back(r);
    }
    return robots;
}

double milliseconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    bench_files files;
    if (!parse_bench_files(argc, argv, files)) return 2;
    int rounds = rounds_from(argc, argv, default_rounds);
    std::vector<described_robot> robots = manifest_robots(fs::path(QUORVANE_ROBOTS_DIR) / "xacro");
    if (robots.empty()) {
        append_note(files, "xacro: no vendor descriptions in " QUORVANE_ROBOTS_DIR "/xacro; no rows");
        return 0;
    }
    bool failed = false;
    for (const described_robot& r : robots) {
        urdf::urdf_options options;
        options.path = r.robot.xacro;
        options.package_folders = {r.robot.repository};
        options.xacro_args = r.args;
        std::ifstream in(r.robot.expanded);
        std::stringstream reference;
        reference << in.rdbuf();
        const std::string reference_text = reference.str();
        std::vector<double> expanding, reading;
        for (int round = 0; round < rounds; ++round) {
            for (int k = 0; k < 2; ++k) {
                auto start = std::chrono::steady_clock::now();
                if ((round + k) % 2 == 0) {
                    // A package search of its own each time, as one import makes.
                    urdf::mesh_files packages(options.path, options.package_folders);
                    xacro::expansion e = xacro::expand_file(r.robot.xacro, urdf::xacro_expansion(options, packages));
                    expanding.push_back(milliseconds_since(start));
                    if (!e.done) {
                        std::fprintf(stderr, "xacro_bench: %s: %s\n", r.robot.name.c_str(), e.why.c_str());
                        failed = true;
                    }
                } else {
                    urdf::ModelInterfaceSharedPtr model = urdf::parseURDF(reference_text);
                    reading.push_back(milliseconds_since(start));
                    failed = failed || !model;
                }
            }
        }
        double p = median(expanding), b = median(reading);
        append_row(files, ("xacro_" + r.robot.name).c_str(), p, b, p / b, required_ms);
    }
    append_note(files,
                "xacro_NAME: expanding each vendor description (xacro/manifest, its arguments) in process, "
                "against urdfdom reading xacro's own expansion; " +
                    std::to_string(rounds) + " interleaved rounds, medians; target: the expansion within " +
                    std::to_string(static_cast<int>(required_ms)) + " ms");
    return failed ? 1 : 0;
}
