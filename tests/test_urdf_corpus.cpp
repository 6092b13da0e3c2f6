// A real industrial arm in one command: the KUKA KR5 sixx R650 that Debian's dart-doc
// ships as URDF with STL meshes (installed by tools/install-deps.sh). Its base turns
// about z, its shoulder and elbow pitch about parallel axes, and its shoulder stands
// 0.075 m off the base axis; at 0 its upper arm stands upright and its forearm reaches
// forward. Imported, it must pass check --strict and be that arm: the upper arm from
// the shoulder to the elbow, the forearm hanging from the elbow in the shown pose, the
// base below the shoulder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "command_run.h"
#include "model/face_walk.h"
#include "model/model_reader.h"
#include "model/robot_store.h"

namespace {

namespace fs = std::filesystem;

const std::string tool = QUORVANE_MODEL_TOOL;
const fs::path kr5 = "/usr/share/doc/dart/data/urdf/KR5/KR5 sixx R650.urdf";

struct extent {
    std::array<double, 3> low{1e30, 1e30, 1e30}, high{-1e30, -1e30, -1e30};
};

extent extent_of_object(int object) {
    extent e;
    for (const face* f = objects[static_cast<std::size_t>(object)]; f != nullptr; f = f->next) {
        edge_buffer walked;
        int n = 0;
        walk_face(f, n, walked);
        for (int k = 0; k < n; ++k)
            for (std::size_t a = 0; a < 3; ++a) {
                double c = corner_of(walked[static_cast<std::size_t>(k)], f)->xyz[a];
                e.low[a] = std::min(e.low[a], c);
                e.high[a] = std::max(e.high[a], c);
            }
    }
    return e;
}

}  // namespace

TEST(urdf_corpus, the_kuka_kr5_imports_in_one_command_as_that_arm) {
    ASSERT_TRUE(fs::exists(kr5)) << kr5 << " is missing: install dart-doc (tools/install-deps.sh does)";
    fs::path folder = fresh_folder();
    run_result result = run(folder, tool + " import '" + kr5.string() + "' -o robot.dat");
    ASSERT_EQ(result.status, 0) << result.out;
    run_result check = run(folder, tool + " check --strict robot.dat");
    EXPECT_EQ(check.status, 0) << check.out;

    // The shoulder is turned a quarter turn to bring the upright upper arm level.
    for (const char* line : {
             "viewer base = shoulder_yaw (same direction: r and the middle button turn it the positive way, l the negative)",
             "viewer joint 1 = 90 deg - shoulder_pitch (opposite direction: u turns it the negative way, d the positive)",
             "viewer joint 2 = -elbow_pitch (opposite direction: the left button turns it the negative way, the right the "
             "positive)",
             "warning: the shoulder axis (shoulder_pitch) misses the base axis (shoulder_yaw) by 0.075 in the URDF's units, "
             "11.11 in model units: the viewer turns the base about a vertical axis through the shoulder, that far from "
             "the robot's own",
             "object 0 (base) holds the links world (no visual shapes), base_link, shoulder",
             "object 1 (link 1) holds the links bicep",
             "object 2 (link 2) holds the links elbow, forearm, wrist, palm",
         }) {
        std::istringstream lines(result.out);
        bool found = false;
        for (std::string l; std::getline(lines, l);) found = found || l == line;
        EXPECT_TRUE(found) << "missing: " << line << "\nin:\n" << result.out;
    }

    load_error error;
    ASSERT_TRUE(load_model((folder / "robot.dat").c_str(), error)) << error.text.data();
    // In model units, 148.1 to the metre: the upper arm runs 40 along x from the shoulder
    // at the origin; the forearm and wrist, 0.33 m, hang below the elbow; the base's foot
    // is 0.32 m below the shoulder.
    extent base = extent_of_object(0), upper = extent_of_object(1), fore = extent_of_object(2);
    EXPECT_LT(upper.low[0], 0);
    EXPECT_GT(upper.high[0], 40);
    EXPECT_LT(upper.high[2] - upper.low[2], (upper.high[0] - upper.low[0]) / 2) << "the upper arm lies level";
    EXPECT_GT(fore.low[0], 20);
    EXPECT_LT(fore.high[0], 70);
    EXPECT_LT(fore.low[2], -40) << "the forearm hangs from the elbow";
    EXPECT_NEAR(base.low[2], -47.7, 5) << "the base's foot";
    EXPECT_GT(base.high[2], 0) << "the shoulder's housing reaches above the shoulder axis";
}
