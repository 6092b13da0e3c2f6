// Fits of real and random arms (ctest -L corpus). The arms of the shared robots folder
// (QUORVANE_ROBOTS_DIR: ../shared/robots beside the project unless CMake is told
// otherwise; skipped where it is missing) import from their own folders as its README
// shows, every object within its arm's ceiling on the distance to the robot's own
// surface, and each printed figure within half a per cent of the diagonal of an
// independent measure of the written model. The KUKA KR5's wrist and palm make a base
// that shares the tables; and hundreds of random arms of primitives, which once now and
// then would "not settle", all fit into models that load and check clean.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "command_run.h"
#include "model/model_reader.h"
#include "model/robot_store.h"
#include "modelfile/model_output.h"
#include "support/arm_fit_check.h"
#include "support/primitive_robots.h"
#include "support/surface_check.h"
#include "urdf/robot_import.h"

using namespace urdf;
using namespace modelfile;

namespace {

namespace fs = std::filesystem;

const std::string tool = QUORVANE_MODEL_TOOL;
const fs::path robots = QUORVANE_ROBOTS_DIR;
const fs::path kr5 = "/usr/share/doc/dart/data/urdf/KR5";

// The printed figure of each fitted object, in order: its 95th percentile both ways.
std::vector<double> printed_errors(const std::string& out) {
    std::vector<double> errors;
    std::istringstream lines(out);
    const std::regex fitted(
        R"(^object \d+ \(.*\): \d+ faces, \d+ edges, \d+ vertices, (exact|fitted to \d+ triangles as \d+ pieces?, error ([0-9.]+)%))");
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (std::regex_search(line, m, fitted)) errors.push_back(m[1] == "exact" ? 0 : std::stod(m[2]));
    }
    return errors;
}

// An arm of the shared robots folder, and its ceiling on every object's 95th percentile
// distance, per cent of the object's diagonal. Each arm is a test of its own.
struct real_arm {
    const char* name;
    double ceiling;
};

void PrintTo(const real_arm& arm, std::ostream* out) { *out << arm.name; }

class real_arms : public testing::TestWithParam<real_arm> {};

TEST_P(real_arms, come_within_their_ceilings_and_as_measured_independently) {
    if (!fs::exists(robots / "manifest")) GTEST_SKIP() << robots << " is not here";
    const real_arm& arm = GetParam();
    std::ifstream manifest(robots / "manifest");
    std::map<std::string, std::pair<std::string, std::string>> where;  // name: URDF, package path
    for (std::string line; std::getline(manifest, line);) {
        std::size_t a = line.find('|'), b = line.find('|', a + 1);
        if (a != std::string::npos && b != std::string::npos)
            where[line.substr(0, a)] = {line.substr(a + 1, b - a - 1), line.substr(b + 1)};
    }
    ASSERT_EQ(where.count(arm.name), 1U) << arm.name << " is not in the manifest";
    fs::path folder = robots / arm.name, out = fresh_folder() / "robot.dat";
    auto [urdf, package] = where[arm.name];
    run_result imported = run(folder, tool + " import " + urdf + " --package-path " + package + " -o " + out.string());
    ASSERT_EQ(imported.status, 0) << imported.out;
    EXPECT_EQ(run(out.parent_path(), tool + " check --strict").status, 0);
    std::vector<double> errors = printed_errors(imported.out);
    ASSERT_EQ(errors.size(), 3U) << imported.out;

    urdf_options options;
    options.path = (folder / urdf).string();
    options.package_folders = {(folder / package).string()};
    std::vector<mesh_object> objects;
    ASSERT_TRUE(place_urdf_robot(options, objects).done());
    load_error error;
    ASSERT_TRUE(load_model(out.c_str(), error)) << error.text.data();
    for (int i = 0; i < 3; ++i) {
        EXPECT_LE(errors[static_cast<std::size_t>(i)], arm.ceiling) << "object " << i;
        const mesh_object& o = objects[static_cast<std::size_t>(i)];
        std::vector<std::array<double, 3>> corners;
        for (const geometry::vec3& c : o.corners) corners.push_back({c.x(), c.y(), c.z()});
        surface_check independent = check_object(corners, o.triangles, i);
        double figure = 100 * independent.p95() / independent.diagonal;
        EXPECT_NEAR(figure, errors[static_cast<std::size_t>(i)], 0.5) << "object " << i;
        std::printf("%-8s object %d: printed %5.2f%%, independently %5.2f%% (%.0f%% of its surface seen)\n", arm.name,
                    i, errors[static_cast<std::size_t>(i)], figure, 100 * independent.seen_share);
    }
}

INSTANTIATE_TEST_SUITE_P(fit_corpus, real_arms,
                         testing::Values(real_arm{"irb120", 7.0}, real_arm{"puma560", 7.0}, real_arm{"ur10", 7.0},
                                         real_arm{"panda", 7.0}),
                         [](const auto& arm) { return std::string(arm.param.name); });

TEST(fit_corpus, the_kr5s_wrist_or_palm_for_a_base_shares_the_tables) {
    ASSERT_TRUE(fs::exists(kr5)) << kr5 << " is missing: install dart-doc (dev/install-deps.sh does)";
    for (const char* base : {"wrist.STL", "palm.STL"}) {
        fs::path folder = fresh_folder();
        fs::path meshes = kr5 / "meshes";
        run_result imported =
            run(folder, tool + " import --fit " + (meshes / base).string() + " " + (meshes / "bicep.STL").string() +
                            " " + (meshes / "forearm.STL").string() + " -o robot.dat");
        ASSERT_EQ(imported.status, 0) << base << "\n" << imported.out;
        EXPECT_EQ(run(folder, tool + " check --strict").status, 0) << base;
    }
}

// Hundreds of random arms of primitives, which once now and then would "not settle": each
// fits, and its model loads in the viewer's reader and draws no warning from the checker.
// Ten arms a test, so that the run spreads over the cores.
class random_arms : public testing::TestWithParam<random_arm_block> {};

TEST_P(random_arms, fit_into_models_that_load_and_check_clean) {
    for (const std::string& problem : block_fit_problems(GetParam())) ADD_FAILURE() << problem;
}

INSTANTIATE_TEST_SUITE_P(fit_corpus, random_arms, testing::ValuesIn(random_arm_blocks(40, 300, 10)),
                         [](const auto& block) { return block.param.name(); });

}  // namespace
