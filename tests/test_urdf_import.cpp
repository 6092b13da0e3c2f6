// quorvane-model import of URDF robots, run as a program on robots written here: the
// test arm's objects land exactly where the mapping puts them and move in the viewer as
// the robot's joints move them; an offset shoulder warns; package:// and file:// names
// are found; --joints picks an arm out of a branching robot; and every refusal is one line
// with nothing written.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "arm_geometry.h"
#include "command_run.h"
#include "mesh/address_sanitizer.h"
#include "model/face_walk.h"
#include "model/model_reader.h"
#include "model/robot_store.h"
#include "robot_files.h"
#include "walked_faces.h"

using namespace mesh;
using namespace geometry;

namespace {

namespace fs = std::filesystem;

const std::string tool = QUORVANE_MODEL_TOOL;
const double tilt = test_arm_tilt_degrees * pi / 180;
const double scale = 40 / test_arm_upper_length;  // model units per metre

// The test arm's link frames in its root frame, joint angles in degrees.
mat4 turret_frame(double pan) { return translation({0, 0, 0.1}) * rotation(pan, {0, 0, 1}); }
mat4 upper_frame(double pan, double lift) {
    return turret_frame(pan) * translation({0, 0, 0.2}) * rotation(lift, {0, 1, 0});
}
mat4 fore_frame(double pan, double lift, double elbow) {
    return upper_frame(pan, lift) * translation({0.3 * std::cos(tilt), 0, 0.3 * std::sin(tilt)}) *
           rotation(elbow, {0, -1, 0});
}

// The root frame to model units: the shoulder, at 0.3 above the root, is the origin.
vec3 to_model(vec3 p) { return scale * (p - vec3{0, 0, 0.3}); }

// A box's corners in its link's frame.
std::vector<vec3> box_corners(const mat4& placement, vec3 low, vec3 high) {
    std::vector<vec3> corners;
    for (int k = 0; k < 8; ++k)
        corners.push_back(
            transform_point(placement, {k & 1 ? high[0] : low[0], k & 2 ? high[1] : low[1], k & 4 ? high[2] : low[2]}));
    return corners;
}

// Each object's shapes as corners in the frame of the link that carries them.
std::vector<vec3> base_corners() {
    std::vector<vec3> c = box_corners(identity(), {-0.1, -0.08, 0}, {0.1, 0.08, 0.09});
    for (const vec3& p : box_corners(identity(), {-0.05, -0.05, 0}, {0.05, 0.05, 0.2}))
        c.push_back(transform_point(turret_frame(0), p));
    return c;
}
std::vector<vec3> upper_corners() {
    mat4 along =
        translation({0.15 * std::cos(tilt), 0, 0.15 * std::sin(tilt)}) * rotation(-test_arm_tilt_degrees, {0, 1, 0});
    return box_corners(along, {-0.15, -0.02, -0.02}, {0.15, 0.02, 0.02});
}
std::vector<vec3> fore_corners() {
    std::vector<vec3> c = box_corners(identity(), {0, -0.015, -0.015}, {0.25, 0.015, 0.015});
    for (const vec3& p : box_corners(identity(), {0.26, -0.03, -0.03}, {0.32, 0.03, 0.03})) c.push_back(p);
    return c;
}

std::vector<vec3> placed(const mat4& frame, const std::vector<vec3>& corners) {
    std::vector<vec3> result;
    for (const vec3& c : corners) result.push_back(to_model(transform_point(frame, c)));
    return result;
}

// The corners of a loaded model's object, each once.
std::vector<vec3> model_corners(int object) {
    std::set<vec3, lexicographic_less> seen;
    std::vector<vec3> result;
    for (const walked_face& w : walked_faces(object))
        for (const vec3& c : w.corners)
            if (seen.insert(c).second) result.push_back(c);
    return result;
}

struct box_extent {
    vec3 low{1e30, 1e30, 1e30}, high{-1e30, -1e30, -1e30};
};
box_extent extent_of(const std::vector<vec3>& points) {
    box_extent b;
    for (const vec3& p : points) {
        b.low = {std::min(b.low[0], p[0]), std::min(b.low[1], p[1]), std::min(b.low[2], p[2])};
        b.high = {std::max(b.high[0], p[0]), std::max(b.high[1], p[1]), std::max(b.high[2], p[2])};
    }
    return b;
}

bool load(const fs::path& model) {
    load_error error;
    bool loaded = load_model(model.c_str(), error);
    EXPECT_TRUE(loaded) << error.line << ": " << error.text.data();
    return loaded;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool has_line(const std::string& out, const std::string& line) {
    std::vector<std::string> lines = lines_of(out);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The warning of which poses take the arm out of view: the test arm's forearm is longer
// than its upper arm, so some always do (framing_warning_counts_the_poses_out_of_view).
bool is_framing_warning(const std::string& line) {
    return line.rfind("warning: in ", 0) == 0 &&
           line.find(" poses part of the arm is out of view") != std::string::npos;
}

fs::path arm_folder(const test_arm& arm = {}) {
    fs::path folder = fresh_folder();
    write_test_arm(folder, arm);
    return folder;
}

const std::string import_arm = tool + " import arm.urdf -o robot.dat";

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(urdf_import, the_test_arm_lands_where_the_mapping_puts_it_and_moves_as_the_robot) {
    fs::path folder = arm_folder();
    run_result result = run(folder, import_arm);
    ASSERT_EQ(result.status, 0) << result.out;
    EXPECT_EQ(run(folder, tool + " check --strict").status, 0) << run(folder, tool + " check").out;

    // The base turns about z as pan does; lift turns about +y, the viewer's joint 1 about -y;
    // elbow turns about -y as the viewer's joint 2 does. The upper arm is tilted 30 degrees
    // up at 0, so the arm is shown with lift at 30.
    for (const char* line : {
             "viewer base = pan (same direction: r and the middle button turn it the positive way, l the negative)",
             "viewer joint 1 = 30 deg - lift (opposite direction: u turns it the negative way, d the positive)",
             "viewer joint 2 = elbow (same direction: the left button turns it the positive way, the right the "
             "negative)",
             "at the viewer's 0,0,0 the robot is shown with lift at 30 deg (0.523599 rad) and every other joint at 0",
             "object 0 (base) holds the links base, turret",
             "object 1 (link 1) holds the links upper",
             "object 2 (link 2) holds the links fore",
         })
        EXPECT_TRUE(has_line(result.out, line)) << "missing: " << line << "\nin:\n" << result.out;
    for (const std::string& line : lines_of(result.out))
        EXPECT_TRUE(line.rfind("warning: ", 0) != 0 || is_framing_warning(line)) << line;

    // Boxes fit the tables as they are: each object is its boxes exactly, or where they are
    // several, possibly their convex hull, which fits with no error either. Either way
    // every corner is one the mapping puts somewhere, and the extremes are all there.
    const std::vector<vec3> expected[] = {placed(identity(), base_corners()),
                                          placed(upper_frame(0, test_arm_tilt_degrees), upper_corners()),
                                          placed(fore_frame(0, test_arm_tilt_degrees, 0), fore_corners())};
    ASSERT_TRUE(load(folder / "robot.dat"));
    for (int object = 0; object < 3; ++object) {
        std::vector<vec3> corners = model_corners(object);
        for (const vec3& c : corners) {
            bool found = std::any_of(expected[object].begin(), expected[object].end(),
                                     [&](const vec3& e) { return (c - e).norm() < 1e-3; });
            EXPECT_TRUE(found) << "object " << object << ": a corner at (" << c[0] << ", " << c[1] << ", " << c[2]
                               << ") where the mapping puts none";
        }
        box_extent got = extent_of(corners), want = extent_of(expected[object]);
        EXPECT_LT((got.low - want.low).norm() + (got.high - want.high).norm(), 1e-3) << "object " << object;
    }
    box_extent upper = extent_of(model_corners(1));  // shoulder to elbow along x
    EXPECT_NEAR(upper.low[0], 0, 1e-3);
    EXPECT_NEAR(upper.high[0], 40, 1e-3);
    EXPECT_NEAR(upper.high[2], 0.02 * scale, 1e-3);

    // Posed by the correspondence, the viewer's links go where the robot's joints take them.
    const arm_pose poses[] = {{40, 0, 0}, {0, 20, 0}, {0, 0, -30}, {-70, -40, 110}};
    for (const arm_pose& pose : poses) {
        double pan = pose.base, lift = test_arm_tilt_degrees - pose.joint1, elbow = pose.joint2;
        std::vector<vec3> shown1 = placed(upper_frame(0, test_arm_tilt_degrees), upper_corners());
        std::vector<vec3> moved1 = placed(upper_frame(pan, lift), upper_corners());
        std::vector<vec3> shown2 = placed(fore_frame(0, test_arm_tilt_degrees, 0), fore_corners());
        std::vector<vec3> moved2 = placed(fore_frame(pan, lift, elbow), fore_corners());
        for (std::size_t k = 0; k < shown1.size(); ++k)
            EXPECT_LT((transform_point(object_transform(pose, 1), shown1[k]) - moved1[k]).norm(), 1e-6)
                << "link 1 at " << pose;
        for (std::size_t k = 0; k < shown2.size(); ++k)
            EXPECT_LT((transform_point(object_transform(pose, 2), shown2[k]) - moved2[k]).norm(), 1e-6)
                << "link 2 at " << pose;
    }
}

TEST(urdf_import, a_shoulder_off_the_base_axis_warns_and_so_do_limits_that_exclude_the_shown_pose) {
    const std::string miss_warning =
        "warning: the shoulder axis (lift) misses the base axis (pan) by 0.05 in the URDF's units, 6.667 in model "
        "units: the viewer turns the base about a vertical axis through the shoulder, that far from the robot's own";
    struct {
        const char* name;
        test_arm arm;
        std::vector<std::string> warnings;  // every warning line, in order
        double base_centre_x;               // of object 0's box: where the base axis is shown
    } const cases[] = {
        {"offset forward",
         [] {
             test_arm a;
             a.shoulder_origin = "0.05 0 0.2";
             return a;
         }(),
         {miss_warning},
         -6.6667},
        {"offset along the shoulder axis, which still meets the base axis",
         [] {
             test_arm a;
             a.shoulder_origin = "0 0.05 0.2";
             return a;
         }(),
         {},
         0},
        {"offset under 1% of the upper arm",
         [] {
             test_arm a;
             a.shoulder_origin = "0.0025 0 0.2";
             return a;
         }(),
         {},
         -0.3333},
        {"limits without the shown pose, and a finger's, which the viewer does not turn",
         [] {
             test_arm a;
             a.pan_limits = "lower=\"0.1\" upper=\"1\"";
             a.lift_limits = "lower=\"0.6\" upper=\"1.5\"";
             a.extra =
                 "<joint name=\"finger\" type=\"revolute\"><parent link=\"fore\"/><child link=\"finger\"/>"
                 "<origin xyz=\"0.3 0 0\"/><axis xyz=\"0 0 1\"/>"
                 "<limit lower=\"0.1\" upper=\"1\" effort=\"1\" velocity=\"1\"/></joint><link name=\"finger\"/>\n";
             return a;
         }(),
         {"warning: joint pan's limits, 5.73 to 57.3 deg (0.1 to 1 rad), exclude its 0 deg in the shown pose: the "
          "viewer shows the robot where it cannot go",
          "warning: joint lift's limits, 34.38 to 85.94 deg (0.6 to 1.5 rad), exclude its 30 deg in the shown pose: "
          "the "
          "viewer shows the robot where it cannot go"},
         0},
    };
    for (const auto& c : cases) {
        fs::path folder = arm_folder(c.arm);
        run_result result = run(folder, import_arm);
        ASSERT_EQ(result.status, 0) << c.name << "\n" << result.out;
        std::vector<std::string> warnings;
        for (const std::string& line : lines_of(result.out))
            if (line.rfind("warning: ", 0) == 0 && !is_framing_warning(line)) warnings.push_back(line);
        EXPECT_EQ(warnings, c.warnings) << c.name;
        ASSERT_TRUE(load(folder / "robot.dat"));
        box_extent base = extent_of(model_corners(0));
        EXPECT_NEAR((base.low[0] + base.high[0]) / 2, c.base_centre_x, 1e-3) << c.name;
    }
}

TEST(urdf_import, framing_warning_counts_the_poses_out_of_view) {
    // The test arm's forearm and hand reach 43 units past the elbow, more than its upper
    // arm: raised, or swung toward the window's edges, the arm leaves the view. The
    // warning's count is every pose the keys reach in which some corner of the model lands
    // outside the 400 x 400 window, worked out here from the camera as documented, and
    // its example is one of them with the fewest joints turned.
    fs::path folder = arm_folder();
    run_result result = run(folder, import_arm);
    ASSERT_EQ(result.status, 0) << result.out;
    std::string warning;
    for (const std::string& line : lines_of(result.out))
        if (is_framing_warning(line)) warning = line;
    ASSERT_FALSE(warning.empty()) << result.out;
    ASSERT_TRUE(load(folder / "robot.dat"));
    std::array<std::vector<vec3>, 3> corners{model_corners(0), model_corners(1), model_corners(2)};
    auto out_of_view = [&](const arm_pose& pose, int object) {
        for (const vec3& c : corners[static_cast<std::size_t>(object)]) {
            std::array<double, 2> at = window_position(transform_point(object_transform(pose, object), c), 400, 400);
            if (at[0] < 0 || at[0] > 400 || at[1] < 0 || at[1] > 400) return true;
        }
        return false;
    };
    int poses_out = 0;
    for (int b = 0; b < 360; b += 10)
        for (int j1 = 0; j1 < 360; j1 += 10)
            for (int j2 = 0; j2 < 360; j2 += 10) {
                arm_pose pose{b, j1, j2};
                poses_out += out_of_view(pose, 0) || out_of_view(pose, 1) || out_of_view(pose, 2);
            }
    EXPECT_EQ(warning,
              "warning: in " + std::to_string(poses_out) +
                  " of the viewer's 46656 poses part of the arm is out of view; at 0,90,0 (base, joint 1, joint "
                  "2), for one, link 2 leaves the window at the top");
    EXPECT_TRUE(out_of_view({0, 90, 0}, 2));
    for (int a = -170; a <= 180; a += 10) {  // no pose with one joint turned less far is out of view
        if (std::abs(a) >= 90) continue;
        for (const arm_pose& pose : {arm_pose{a, 0, 0}, arm_pose{0, a, 0}, arm_pose{0, 0, a}})
            EXPECT_FALSE(out_of_view(pose, 0) || out_of_view(pose, 1) || out_of_view(pose, 2)) << pose;
    }
}

TEST(urdf_import, angles_print_as_a_person_reads_them) {
    // An upper arm level at 0 but for a rounding error: no "-0" or "4.9e-12" anywhere.
    test_arm arm;
    arm.elbow_origin = "0.3 0 -1e-13";
    fs::path folder = arm_folder(arm);
    run_result result = run(folder, import_arm);
    ASSERT_EQ(result.status, 0) << result.out;
    for (const char* line : {"viewer joint 1 = -lift (opposite direction: u turns it the negative way, d the positive)",
                             "at the viewer's 0,0,0 the robot is shown with every joint at 0"})
        EXPECT_TRUE(has_line(result.out, line)) << "missing: " << line << "\nin:\n" << result.out;
    EXPECT_EQ(result.out.find("e-1"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("-0 "), std::string::npos) << result.out;
}

TEST(urdf_import, mesh_names_are_found_beside_the_urdf_by_file_address_and_in_packages) {
    // A workspace: the forearm mesh in package arm_description (folder and package.xml
    // alike), in package arm_parts (a folder of another name), in a folder without
    // package.xml, and a decoy of the same file in a package that is not asked for. Each
    // copy is a different length, so the model says which was read.
    fs::path folder = fresh_folder();
    auto add = [&](const fs::path& package_folder, const char* package_xml_name, double length) {
        fs::create_directories(folder / package_folder / "meshes");
        if (package_xml_name != nullptr)
            write_text(folder / package_folder / "package.xml",
                       std::string("<?xml version=\"1.0\"?>\n<package format=\"2\">\n  <name> ") + package_xml_name +
                           " </name>\n  <version>1.0.0</version>\n</package>\n");
        write_binary_stl(folder / package_folder / "meshes" / "fore.stl", box_mesh({0, -15, -15}, {length, 15, 15}));
    };
    add("ws/src/arm_description", "arm_description", 100);
    add("ws/src/parts_folder", "arm_parts", 120);
    add("ws/src/deeper/plain", nullptr, 140);
    add("ws/src/decoy", "other", 160);
    add("elsewhere/arm_description", "arm_description", 180);
    add("urdf_folder", nullptr, 200);
    add("local", nullptr, 220);

    struct {
        std::string mesh;       // as the URDF names it
        std::string options;    // with the environment before the command
        double forearm_length;  // in mm: which copy was read
    } const cases[] = {
        {"meshes/fore.stl", "", 200},
        {"../local/meshes/fore.stl", "", 220},
        {"file://" + (folder / "local/meshes/fore.stl").string(), "", 220},
        {"package://arm_description/meshes/fore.stl", "--package-path ../ws", 100},
        {"package://arm_description/meshes/fore.stl", "--package-path ../ws/src/arm_description", 100},
        {"package://arm_parts/meshes/fore.stl", "--package-path ../ws", 120},
        {"package://plain/meshes/fore.stl", "--package-path ../ws", 140},
        // A folder given as ., .. or with a trailing slash is the folder it names.
        {"package://urdf_folder/meshes/fore.stl", "--package-path .", 200},
        {"package://plain/meshes/fore.stl", "--package-path ../ws/src/deeper/plain/.", 140},
        {"package://plain/meshes/fore.stl", "--package-path ../ws/src/deeper/plain/meshes/..", 140},
        {"package://plain/meshes/fore.stl", "--package-path ../ws/src/deeper/plain/", 140},
        // A package named outright, whatever its folder or package.xml call it.
        {"package://arm_description/meshes/fore.stl", "--package-path arm_description=../ws/src/parts_folder", 120},
        {"package://arm_description/meshes/fore.stl", "ROS_PACKAGE_PATH=/nowhere:../elsewhere:../ws", 180},
        {"package://arm_description/meshes/fore.stl", "--package-path ../ws ROS_PACKAGE_PATH=../elsewhere", 100},
    };
    for (const auto& c : cases) {
        test_arm arm;
        arm.forearm_mesh = c.mesh;
        write_text(folder / "urdf_folder" / "arm.urdf", urdf_text(arm));
        std::string options = c.options, environment;
        if (std::size_t ros = options.find("ROS_PACKAGE_PATH="); ros != std::string::npos) {
            environment = "env " + options.substr(ros) + " ";
            options = options.substr(0, ros);
        }
        fs::remove(folder / "urdf_folder" / "robot.dat");
        run_result result =
            run(folder / "urdf_folder", environment + tool + " import arm.urdf " + options + " -o robot.dat");
        ASSERT_EQ(result.status, 0) << c.mesh << " " << c.options << "\n" << result.out;
        ASSERT_TRUE(load(folder / "urdf_folder" / "robot.dat"));
        // The hand box starts 0.26 along the forearm, so the forearm reaches farthest only
        // when it is longer: measure it along the forearm's own x.
        std::vector<vec3> corners = model_corners(2);
        vec3 along = to_model(transform_point(fore_frame(0, test_arm_tilt_degrees, 0), {1, 0, 0})) -
                     to_model(transform_point(fore_frame(0, test_arm_tilt_degrees, 0), {0, 0, 0}));
        vec3 elbow = to_model(transform_point(fore_frame(0, test_arm_tilt_degrees, 0), {0, 0, 0}));
        double reach = 0;
        for (const vec3& corner : corners) reach = std::max(reach, (corner - elbow).dot((1 / along.norm()) * along));
        EXPECT_NEAR(reach / scale, std::max(c.forearm_length / 1000, 0.32), 1e-4) << c.mesh << " " << c.options;
    }
}

TEST(urdf_import, joints_names_the_arm_of_a_branching_robot) {
    // Arms on a torso with a head that pans and tilts. One arm is the arm, whatever else the
    // torso holds (a fixed camera, the head); two are for the user to choose between, and
    // the refusal names every branch. A gripper's two fingers after the elbow are the hand.
    // --arm-only leaves the branches that move by joints of their own out of the base.
    auto arm_of = [](const std::string& side, double y) {
        std::ostringstream u;
        u << "<joint name=\"" << side << "_pan\" type=\"continuous\"><parent link=\"torso\"/><child link=\"" << side
          << "_turret\"/><origin xyz=\"0 " << y << " 0.5\"/><axis xyz=\"0 0 1\"/></joint>\n"
          << "<link name=\"" << side
          << "_turret\"><visual><geometry><box size=\"0.1 0.1 0.1\"/></geometry></visual></link>\n"
          << "<joint name=\"" << side << "_lift\" type=\"continuous\"><parent link=\"" << side
          << "_turret\"/><child link=\"" << side << "_upper\"/><origin xyz=\"0 0 0.1\"/><axis xyz=\"0 1 0\"/></joint>\n"
          << "<link name=\"" << side
          << "_upper\"><visual><origin xyz=\"0.1 0 0\"/><geometry><box size=\"0.2 0.05 0.05\"/>"
          << "</geometry></visual></link>\n"
          << "<joint name=\"" << side << "_elbow\" type=\"continuous\"><parent link=\"" << side
          << "_upper\"/><child link=\"" << side << "_fore\"/><origin xyz=\"0.2 0 0\"/><axis xyz=\"0 1 0\"/></joint>\n"
          << "<link name=\"" << side
          << "_fore\"><visual><origin xyz=\"0.1 0 0\"/><geometry><box size=\"0.2 0.04 0.04\"/>"
          << "</geometry></visual></link>\n";
        return u.str();
    };
    const std::string torso =
        "<link name=\"torso\"><visual><origin xyz=\"0 0 0.25\"/><geometry><box size=\"0.2 0.4 "
        "0.5\"/></geometry></visual></link>\n"
        "<joint name=\"camera_mount\" type=\"fixed\"><parent link=\"torso\"/><child link=\"camera\"/>"
        "<origin xyz=\"0.1 0 0.5\"/></joint>\n"
        "<link name=\"camera\"><visual><geometry><box size=\"0.05 0.05 0.05\"/></geometry></visual></link>\n";
    const std::string fingers =
        "<joint name=\"finger_a\" type=\"revolute\"><parent link=\"right_fore\"/><child link=\"finger_a\"/>"
        "<origin xyz=\"0.2 0.02 0\"/><axis xyz=\"0 0 1\"/><limit lower=\"-1\" upper=\"1\" effort=\"1\" "
        "velocity=\"1\"/></joint>\n"
        "<link name=\"finger_a\"/>\n"
        "<joint name=\"finger_b\" type=\"revolute\"><parent link=\"right_fore\"/><child link=\"finger_b\"/>"
        "<origin xyz=\"0.2 -0.02 0\"/><axis xyz=\"0 0 1\"/><limit lower=\"-1\" upper=\"1\" effort=\"1\" "
        "velocity=\"1\"/></joint>\n"
        "<link name=\"finger_b\"/>\n";
    // A head that pans and tilts: two turning joints, no arm.
    const std::string head =
        "<joint name=\"head_pan\" type=\"continuous\"><parent link=\"torso\"/><child link=\"neck\"/>"
        "<origin xyz=\"0 0 0.55\"/><axis xyz=\"0 0 1\"/></joint>\n<link name=\"neck\"/>\n"
        "<joint name=\"head_tilt\" type=\"continuous\"><parent link=\"neck\"/><child link=\"head\"/>"
        "<axis xyz=\"0 1 0\"/></joint>\n"
        "<link name=\"head\"><visual><geometry><box size=\"0.1 0.1 0.1\"/></geometry></visual></link>\n";
    const std::string two_arms = "<robot name=\"two_arms\">\n" + torso + arm_of("left", 0.3) + arm_of("right", -0.3) +
                                 head + fingers + "</robot>\n";
    const std::string one_arm =
        "<robot name=\"one_arm\">\n" + torso + arm_of("right", -0.3) + head + fingers + "</robot>\n";

    struct {
        const char* name;
        const std::string& robot;
        std::string joints;  // the --joints option, if any
        int status;
        std::vector<std::string> lines;  // the whole output if refused, else lines it must hold
        std::string options = "";
    } const cases[] = {
        {"one arm, a head, a fixed branch and fingers",
         one_arm,
         "",
         0,
         {"robot.urdf: robot one_arm; the viewer's base, joint 1 and joint 2 are its joints right_pan, right_lift and "
          "right_elbow",
          "object 0 (base) holds the links torso, camera, neck (no visual shapes), head, right_turret",
          "object 2 (link 2) holds the links right_fore, finger_a (no visual shapes), finger_b (no visual shapes)",
          "note: the base holds 1 branch that moves by joints of its own (head_pan), and turns with the base: "
          "--arm-only "
          "leaves it out"}},
        {"one arm, --arm-only",
         one_arm,
         "",
         0,
         {"object 0 (base) holds the links torso, camera, right_turret",
          "--arm-only leaves out 1 branch, through the joint head_pan: the links neck, head"},
         "--arm-only"},
        {"two arms and a head",
         two_arms,
         "",
         1,
         {"robot.urdf: error: the robot branches at link torso into 3 branches (joints head_pan, left_pan, right_pan "
          "lead "
          "on), 2 of them with an arm like the viewer's: name one with --joints left_pan,left_lift,left_elbow or "
          "--joints "
          "right_pan,right_lift,right_elbow, and --arm-only leaves the others out"}},
        {"two arms, the right named",
         two_arms,
         "right_pan,right_lift,right_elbow",
         0,
         {"object 0 (base) holds the links torso, camera, neck (no visual shapes), head, left_turret, left_upper, "
          "left_fore, right_turret",
          "object 1 (link 1) holds the links right_upper"}},
        {"two arms, the right named, --arm-only",
         two_arms,
         "right_pan,right_lift,right_elbow",
         0,
         {"object 0 (base) holds the links torso, camera, right_turret",
          "--arm-only leaves out 2 branches, through the joints head_pan, left_pan: the links neck, head, left_turret, "
          "left_upper, left_fore"},
         "--arm-only"},
        {"a joint past the elbow",
         two_arms,
         "left_pan,left_lift,finger_a",
         1,
         {"robot.urdf: error: --joints: joint finger_a is not below joint left_lift: the base, joint 1 and joint 2 "
          "must "
          "lie on one path from the root, in that order"}},
        {"out of order",
         two_arms,
         "right_lift,right_pan,right_elbow",
         1,
         {"robot.urdf: error: --joints: joint right_pan is not below joint right_lift: the base, joint 1 and joint 2 "
          "must "
          "lie on one path from the root, in that order"}},
        {"a fixed joint",
         two_arms,
         "camera_mount,right_lift,right_elbow",
         1,
         {"robot.urdf: error: --joints: joint camera_mount, for the base, is not revolute or continuous: the viewer's "
          "joints turn"}},
        {"no such joint",
         two_arms,
         "right_pan,right_lift,wrist",
         1,
         {"robot.urdf: error: --joints: the robot has no joint named wrist"}},
        {"two names", two_arms, "right_pan,right_lift", 2, {}},
    };
    for (const auto& c : cases) {
        fs::path folder = fresh_folder();
        write_text(folder / "robot.urdf", c.robot);
        run_result result =
            run(folder, tool + " import robot.urdf " + (c.joints.empty() ? "" : "--joints " + c.joints) + " " +
                            c.options + " -o robot.dat");
        EXPECT_EQ(result.status, c.status) << c.name << "\n" << result.out;
        EXPECT_EQ(fs::exists(folder / "robot.dat"), c.status == 0) << c.name;
        if (c.status == 0) {
            for (const std::string& line : c.lines)
                EXPECT_TRUE(has_line(result.out, line)) << c.name << ": missing " << line << "\n" << result.out;
        } else {
            EXPECT_EQ(lines_of(result.out), c.lines) << c.name;
        }
    }
}

TEST(urdf_import, each_refusal_is_one_line_and_writes_nothing) {
    auto arm = [](auto change) {
        test_arm a;
        change(a);
        return urdf_text(a);
    };
    const std::string prefix = "arm.urdf: error: ";
    struct {
        const char* name;
        std::string urdf;  // the arm as changed
        std::string line;  // the one line, or its start when it ends in a library's own words
        bool whole;
        std::string options = "";
    } const cases[] = {
        {"two turning joints", arm([](test_arm& a) { a.elbow_type = "fixed"; }),
         prefix + "the robot has 2 revolute or continuous joints on its chain from the root (pan, lift); the viewer's "
                  "arm needs three: a base, a shoulder and an elbow",
         true},
        {"the shoulder 1.72 degrees from square", arm([](test_arm& a) { a.shoulder_axis = "0 1 0.03"; }),
         prefix +
             "no three of the robot's turning joints make an arm like the viewer's (a base; then a joint within 1 "
             "degree of a right angle to it; then one within 1 degree of parallel to that, away from its axis): the "
             "closest are pan, lift and elbow, 1.72 degrees from a right angle and 1.72 from parallel: --joints "
             "pan,lift,elbow",
         true},
        {"the shoulder 1.72 degrees from square, named", arm([](test_arm& a) { a.shoulder_axis = "0 1 0.03"; }),
         prefix + "the shoulder axis (lift) is 1.72 degrees from a right angle to the base axis (pan); the viewer's "
                  "joints need it within 1 degree",
         true, "--joints pan,lift,elbow"},
        {"the elbow 1.72 degrees from parallel", arm([](test_arm& a) { a.elbow_axis = "0.03 -1 0"; }),
         prefix +
             "no three of the robot's turning joints make an arm like the viewer's (a base; then a joint within 1 "
             "degree of a right angle to it; then one within 1 degree of parallel to that, away from its axis): the "
             "closest are pan, lift and elbow, 0 degrees from a right angle and 1.72 from parallel: --joints "
             "pan,lift,elbow",
         true},
        {"the elbow 1.72 degrees from parallel, named", arm([](test_arm& a) { a.elbow_axis = "0.03 -1 0"; }),
         prefix + "the elbow axis (elbow) is 1.72 degrees from parallel to the shoulder axis (lift); the viewer's "
                  "joints need it within 1 degree",
         true, "--joints pan,lift,elbow"},
        {"the elbow on the shoulder axis", arm([](test_arm& a) { a.elbow_origin = "0 0.1 0"; }),
         prefix +
             "no three of the robot's turning joints make an arm like the viewer's (a base; then a joint within 1 "
             "degree of a right angle to it; then one within 1 degree of parallel to that, away from its axis): the "
             "closest are pan, lift and elbow, 0 degrees from a right angle and 0 from parallel, the third on "
             "the second's axis: --joints pan,lift,elbow",
         true},
        {"the elbow on the shoulder axis, named", arm([](test_arm& a) { a.elbow_origin = "0 0.1 0"; }),
         prefix + "the elbow axis (elbow) lies on the shoulder axis (lift): there is no distance between them for the "
                  "upper arm",
         true, "--joints pan,lift,elbow"},
        {"a missing mesh", arm([](test_arm& a) { a.forearm_mesh = "meshes/gone.stl"; }),
         prefix + "link fore: cannot open mesh meshes/gone.stl (./meshes/gone.stl): No such file or directory", true},
        {"a mesh that is no mesh", arm([](test_arm& a) { a.forearm_mesh = "arm.urdf"; }),
         prefix + "link fore: mesh arm.urdf (./arm.urdf): ", false},
        {"a mesh scaled flat", arm([](test_arm& a) { a.forearm_scale = "0.001 0 0.001"; }),
         prefix + "link fore: mesh meshes/fore.stl has a scale of 0, which flattens it", true},
        {"a package nobody has", arm([](test_arm& a) { a.forearm_mesh = "package://nobody/fore.stl"; }),
         prefix +
             "link fore: mesh package://nobody/fore.stl: no package nobody is known: give the folder that holds it "
             "with --package-path DIR, or set ROS_PACKAGE_PATH",
         true},
        {"a web address", arm([](test_arm& a) { a.forearm_mesh = "http://example.com/fore.stl"; }),
         prefix + "link fore: mesh http://example.com/fore.stl: a http:// address names no file here: use a file name, "
                  "file:// or package://",
         true},
        {"no collision shapes for the base", urdf_text({}),
         prefix + "object 0 (base) would be empty: none of its links (base, turret) has collision shapes; without "
                  "--collision the visual shapes are taken",
         true, "--collision"},
        {"a xacro file, expanded, of one link",
         "<?xml version=\"1.0\"?>\n<robot name=\"arm\" xmlns:xacro=\"http://www.ros.org/wiki/xacro\">\n"
         "  <xacro:property name=\"length\" value=\"0.3\"/>\n  <link name=\"base\"/>\n</robot>\n",
         prefix + "the robot has 0 revolute or continuous joints on its chain from the root; the viewer's arm needs "
                  "three: a base, a shoulder and an elbow",
         true},
        {"a xacro substitution under another prefix, of nothing defined",
         "<?xml version=\"1.0\"?>\n<robot name=\"arm\" xmlns:x=\"http://wiki.ros.org/xacro\">\n"
         "  <link name=\"base\"><visual><geometry><box size=\"${size} 1 1\"/></geometry></visual></link>\n</robot>\n",
         prefix + "xacro: arm.urdf:3: name 'size' is not defined (in ${size})", true},
        {"malformed XML", "<robot name=\"arm\">\n  <link name=\"base\">\n</robot>\n",
         prefix + "malformed XML at line 2: an element is not closed, or closed by another's end tag (in <link>)",
         true},
        {"a joint to a link that is not there", arm([](test_arm& a) {
             a.extra = "<joint name=\"tool\" type=\"fixed\"><parent link=\"fore\"/><child link=\"flange\"/></joint>\n";
         }),
         prefix + "Failed to build tree: child link [flange] of joint [tool] not found", true},
        {"a chain of 100,000 fixed joints",
         [] {
             std::string u = "<robot name=\"chain\">\n";
             for (int k = 0; k < 100000; ++k) u += "<link name=\"l" + std::to_string(k) + "\"/>\n";
             for (int k = 0; k + 1 < 100000; ++k)
                 u += "<joint name=\"j" + std::to_string(k) + "\" type=\"fixed\"><parent link=\"l" + std::to_string(k) +
                      "\"/><child link=\"l" + std::to_string(k + 1) + "\"/></joint>\n";
             return u + "</robot>\n";
         }(),
         prefix + "the robot has 0 revolute or continuous joints on its chain from the root; the viewer's arm needs "
                  "three: a base, a shoulder and an elbow",
         true},
        {"elements nested 100,000 deep",
         [] {
             std::string open, close;
             for (int k = 0; k < 100000; ++k) {
                 open += "<a>";
                 close += "</a>";
             }
             return "<robot name=\"deep\">" + open + close + "</robot>\n";
         }(),
         prefix + "its elements nest more than 1000 deep, far past any robot description", true},
        {"a joint whose child is its parent", arm([](test_arm& a) {
             a.extra = "<joint name=\"spin\" type=\"fixed\"><parent link=\"fore\"/><child link=\"fore\"/></joint>\n";
         }),
         prefix + "joint spin: its child link fore is its own parent", true},
        {"a link with two parents", arm([](test_arm& a) {
             a.extra =
                 "<link name=\"tool\"/>\n"
                 "<joint name=\"t1\" type=\"fixed\"><parent link=\"fore\"/><child link=\"tool\"/></joint>\n"
                 "<joint name=\"t2\" type=\"fixed\"><parent link=\"upper\"/><child link=\"tool\"/></joint>\n";
         }),
         prefix + "link tool has two parents, through the joints t1 and t2: a robot's links must form a tree", true},
        {"a loop of joints", arm([](test_arm& a) {
             a.extra =
                 "<link name=\"a\"/><link name=\"b\"/>\n"
                 "<joint name=\"ab\" type=\"fixed\"><parent link=\"a\"/><child link=\"b\"/></joint>\n"
                 "<joint name=\"ba\" type=\"fixed\"><parent link=\"b\"/><child link=\"a\"/></joint>\n";
         }),
         prefix +
             "link a lies on a loop of joints, out of reach of the root link base: a robot's links must form a tree",
         true},
        {"an origin past any robot", arm([](test_arm& a) { a.elbow_origin = "1e300 0 0.15"; }),
         prefix + "joint elbow: its origin (1e+300 0 0.15) lies over 1e+06 of the URDF's units from its parent link, "
                  "past any robot",
         true},
        {"a DOCTYPE of its own, around xacro",
         [] {
             std::string u = urdf_text({});
             u.replace(u.find("<robot name=\"test_arm\">"), 23,
                       "<!DOCTYPE robot [<!ENTITY reach \"0.3\">]>\n"
                       "<robot name=\"test_arm\" xmlns:xacro=\"http://www.ros.org/wiki/xacro\">");
             return u;
         }(),
         prefix + "its DOCTYPE declares entities or elements of its own, which no robot description needs and this "
                  "import does not expand",
         true},
        {"UTF-16",
         [] {
             std::string u = urdf_text({}), wide = "\xFF\xFE";
             for (char c : u) wide += std::string{c, '\0'};
             return wide;
         }(),
         prefix + "it is written in UTF-16, and robot descriptions are read as UTF-8: convert it first (iconv -f "
                  "UTF-16 -t UTF-8 FILE > robot.urdf)",
         true},
        {"a mesh of a format no robot part comes in (a file of any bytes)",
         arm([](test_arm& a) { a.forearm_mesh = "/etc/passwd.ase"; }),
         prefix + "link fore: mesh /etc/passwd.ase: .ase is not a mesh format the import reads: give it as STL, OBJ, "
                  "PLY, OFF, COLLADA (.dae, .zae), glTF (.gltf, .glb), 3DS or FBX",
         true},
        {"a shape urdfdom would leave out", arm([](test_arm& a) {
             a.upper_collision = "<collision><geometry><box size=\"0.3 0.04\"/></geometry></collision>\n";
         }),
         prefix + "Parser found 2 elements but 3 expected while parsing vector [0.3 0.04]", true},
    };
    for (const auto& c : cases) {
        fs::path folder = fresh_folder();
        write_test_arm(folder);
        write_text(folder / "arm.urdf", c.urdf);
        run_result result = run(folder, tool + " import arm.urdf " + c.options + " -o robot.dat");
        EXPECT_EQ(result.status, 1) << c.name;
        std::vector<std::string> lines = lines_of(result.out);
        ASSERT_EQ(lines.size(), 1U) << c.name << ":\n" << result.out;
        if (c.whole)
            EXPECT_EQ(lines[0], c.line) << c.name;
        else
            EXPECT_EQ(lines[0].substr(0, c.line.size()), c.line) << c.name;
        EXPECT_FALSE(fs::exists(folder / "robot.dat")) << c.name;
    }
}

TEST(urdf_import, axes_within_a_degree_are_taken) {
    // 0.57 degrees off on the shoulder and on the elbow: near enough for the viewer.
    test_arm arm;
    arm.shoulder_axis = "0 1 0.01";
    arm.elbow_axis = "0.01 -1 0";
    fs::path folder = arm_folder(arm);
    run_result result = run(folder, import_arm);
    EXPECT_EQ(result.status, 0) << result.out;
    EXPECT_EQ(run(folder, tool + " check --strict").status, 0);
}

TEST(urdf_import, command_lines_that_cannot_mean_a_robot_are_wrong) {
    fs::path folder = arm_folder();
    write_binary_stl(folder / "box.stl", box_mesh({0, 0, 0}, {1, 1, 1}));
    struct {
        const char* command;
        const char* target;  // a file that must be left as it was, if any
    } const cases[] = {
        {"import arm.urdf -o meshes/fore.stl", "meshes/fore.stl"},
        {"import arm.urdf -o arm.urdf", "arm.urdf"},
        {"import --scale 2 arm.urdf -o robot.dat", nullptr},
        {"import arm.urdf box.stl -o robot.dat", nullptr},
        {"import --joints pan,lift box.stl -o robot.dat", nullptr},
        {"import --collision box.stl -o robot.dat", nullptr},
        {"import arm.urdf --package-path no_such_folder -o robot.dat", nullptr},
    };
    for (const auto& c : cases) {
        std::uintmax_t size = c.target != nullptr ? fs::file_size(folder / c.target) : 0;
        EXPECT_EQ(run(folder, tool + " " + c.command).status, 2) << c.command;
        EXPECT_FALSE(fs::exists(folder / "robot.dat")) << c.command;
        if (c.target != nullptr) {
            EXPECT_EQ(fs::file_size(folder / c.target), size) << c.command;
        }
    }
}

// Robots written in ways that say the same thing import as the plain test arm does.
TEST(urdf_import, a_long_comment_first_or_an_axis_written_long_or_short_changes_nothing) {
    run_result plain = run(arm_folder(), import_arm);
    ASSERT_EQ(plain.status, 0);
    test_arm long_axis, short_axis;
    long_axis.shoulder_axis = "0 1e200 0";  // its square overflows
    short_axis.elbow_axis = "0 -1e-200 0";  // and this one's vanishes
    for (const test_arm& arm : {long_axis, short_axis}) {
        run_result result = run(arm_folder(arm), import_arm);
        EXPECT_EQ(result.out, plain.out) << arm.shoulder_axis << " " << arm.elbow_axis;
    }
    fs::path commented = arm_folder();
    std::string u = urdf_text({});
    write_text(commented / "arm.urdf",
               "<!--" + std::string(1536 * 1024, '-').replace(0, 1, " ") + " -->\n" + u.substr(u.find("<robot")));
    EXPECT_EQ(run(commented, import_arm).out, plain.out);
}

// A shape far from the rest of its object becomes a piece of its own, far away: each piece
// is a solid for its own size, however small the object's volume is for its whole extent.
TEST(urdf_import, a_shape_far_from_the_rest_of_its_object_is_a_piece_of_its_own) {
    test_arm arm;
    arm.extra =
        "<link name=\"far\"><visual><origin xyz=\"-1e5 0 0\"/><geometry><box size=\"0.1 0.1 0.1\"/>"
        "</geometry></visual></link>\n<joint name=\"away\" type=\"fixed\"><parent link=\"fore\"/>"
        "<child link=\"far\"/></joint>\n";
    fs::path folder = arm_folder(arm);
    run_result result = run(folder, import_arm);
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(run(folder, tool + " check --strict").status, 0);
}

TEST(urdf_import, an_output_onto_any_file_the_import_reads_is_refused_by_its_true_name) {
    test_arm arm;
    arm.forearm_mesh = "package://arm_parts/fore.stl";
    fs::path folder = arm_folder(arm);
    fs::create_directory(folder / "parts");
    fs::rename(folder / "meshes" / "fore.stl", folder / "parts" / "fore.stl");
    write_text(folder / "parts" / "package.xml", "<package><name>arm_parts</name></package>\n");
    const std::string import = tool + " import arm.urdf --package-path . -o ";
    struct {
        std::string out, says;
    } const cases[] = {
        {"arm.urdf", "the robot description"},
        {"parts/fore.stl", "the mesh package://arm_parts/fore.stl of link fore"},
        {"parts/package.xml", "a package's package.xml"},
    };
    for (const auto& c : cases) {
        std::string before = read_file(folder / c.out);
        run_result result = run(folder, import + c.out);
        EXPECT_EQ(result.status, 2) << c.out;
        EXPECT_EQ(result.err.substr(0, result.err.find('\n')),
                  "quorvane-model: -o " + c.out + " is " + c.says + ", which this command reads: name another file");
        EXPECT_EQ(read_file(folder / c.out), before) << c.out;
    }
    EXPECT_EQ(run(folder, import + "robot.dat").status, 0);
}

// A package search has a bound, for a search started at a wrong folder such as /; when it
// stops there, the refusal says so, rather than that the package is nowhere.
TEST(urdf_import, a_package_search_that_stops_at_its_bound_says_so) {
    test_arm arm;
    arm.forearm_mesh = "package://far_away/fore.stl";
    fs::path folder = arm_folder(arm);
    for (int k = 0; k <= 20000; ++k) fs::create_directories(folder / "wide" / ("d" + std::to_string(k)));
    run_result result = run(folder, tool + " import arm.urdf --package-path wide -o robot.dat");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out,
              "arm.urdf: error: link fore: mesh package://far_away/fore.stl: no package far_away is found in the "
              "--package-path folders or ROS_PACKAGE_PATH (the search below wide stopped after 20000 folders: give a "
              "folder nearer the package, or NAME=DIR)\n");
}

// Shapes are placed in time that grows with their triangles, not their square; what all
// the files and shapes of one import bring in has one cap, and passing it is one line.
TEST(urdf_import, many_shapes_are_placed_and_one_cap_holds_their_corners) {
    auto with_tool = [](const std::string& mesh, int visuals) {
        test_arm arm;
        arm.extra = "<link name=\"tool\">\n";
        for (int k = 0; k < visuals; ++k)
            arm.extra += "<visual><origin xyz=\"" + std::to_string(0.001 * (k % 20)) + " " +
                         std::to_string(0.001 * (k / 20)) + " 0\"/><geometry><mesh filename=\"" + mesh +
                         "\"/></geometry></visual>\n";
        arm.extra +=
            "</link>\n<joint name=\"mount\" type=\"fixed\"><parent link=\"fore\"/><child link=\"tool\"/>"
            "<origin xyz=\"0.3 0 0\"/></joint>\n";
        return arm_folder(arm);
    };
    // 500 visuals of one mesh of 2,000 triangles: a million triangles in one object.
    fs::path many = with_tool("ball.obj", 500);
    write_obj(many / "ball.obj", tube_mesh(20, 49, 0.01, 0.02));
    run_result placed = run(many, import_arm);
    EXPECT_EQ(placed.status, 0) << placed.out;
    EXPECT_NE(placed.out.find("fitted to 1"), std::string::npos) << placed.out;

    // 70 of a mesh whose 20,200 triangles come as 60,600 corners: over 4 million.
    fs::path over = with_tool("big.stl", 70);
    write_binary_stl(over / "big.stl", tube_mesh(100, 100, 0.01, 0.02));
    run_result refused = run(over, import_arm);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out,
              "arm.urdf: error: link tool: mesh big.stl (./big.stl): more than 4 million corners in all, more than an "
              "import takes: reduce the meshes in a modelling tool first\n");
    EXPECT_FALSE(fs::exists(over / "robot.dat"));

    // One COLLADA file whose scene places its one mesh 400 times: the reader stops at the cap.
    std::string collada = collada_text(tube_mesh(100, 100, 0.01, 0.02), 1, "Z_UP");
    std::string node =
        "    <node id=\"part\" name=\"part\" type=\"NODE\"><instance_geometry url=\"#part-mesh\"/></node>\n";
    std::string nodes;
    for (int k = 0; k < 400; ++k)
        nodes += "    <node id=\"p" + std::to_string(k) + "\" name=\"p" + std::to_string(k) +
                 "\" type=\"NODE\"><translate>" + std::to_string(k) +
                 " 0 0</translate><instance_geometry url=\"#part-mesh\"/></node>\n";
    collada.replace(collada.find(node), node.size(), nodes);
    write_text(over / "instances.dae", collada);
    run_result instances = run(over, tool + " import --fit instances.dae -o robot.dat");
    EXPECT_EQ(instances.status, 1);
    EXPECT_EQ(instances.out,
              "instances.dae: error: more than 4 million corners in all, more than an import takes: reduce the meshes "
              "in a modelling tool first\n");
}

// Memory that runs out ends the command in one line and a refusal, never in an abort.
TEST(urdf_import, memory_that_runs_out_is_one_line) {
    // The tool is built with the tests' CXXFLAGS, so with AddressSanitizer when they are.
    if (built_with_address_sanitizer) GTEST_SKIP() << "no address-space limit under AddressSanitizer";
    test_arm arm;
    for (int k = 0; k < 60; ++k)  // 3.6 million corners: within the cap, but not within 120 MB
        arm.forearm_collision += "<visual><geometry><mesh filename=\"meshes/fore.stl\"/></geometry></visual>\n";
    fs::path folder = arm_folder(arm);
    write_binary_stl(folder / "meshes" / "fore.stl", tube_mesh(100, 100, 10, 250));
    // 120 MB: the program starts in 50.
    run_result result = run(folder, "sh -c 'ulimit -v 120000 && exec " + import_arm + "'");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "quorvane-model: import: out of memory\n");
    EXPECT_EQ(result.out, "");
}

TEST(urdf_import, collision_shapes_and_primitives_are_fitted_where_they_are) {
    // With --collision: a sphere on the turret, a cylinder along the upper arm and one along
    // the forearm, tilted 30 degrees down in the shown pose.
    test_arm arm;
    arm.turret_collision =
        "<collision><origin xyz=\"0 0 0.1\"/><geometry><sphere radius=\"0.05\"/></geometry></collision>\n";
    arm.upper_collision =
        "<collision><origin xyz=\"0.129903810567666 0 0.075\" rpy=\"0 1.0471975511966 0\"/>"
        "<geometry><cylinder radius=\"0.02\" length=\"0.3\"/></geometry></collision>\n";
    arm.forearm_collision =
        "<collision><origin xyz=\"0.15 0 0\" rpy=\"0 1.5707963267949 0\"/>"
        "<geometry><cylinder radius=\"0.03\" length=\"0.3\"/></geometry></collision>\n";
    fs::path folder = arm_folder(arm);
    run_result result = run(folder, tool + " import arm.urdf --collision -o robot.dat");
    ASSERT_EQ(result.status, 0) << result.out;
    EXPECT_EQ(run(folder, tool + " check --strict").status, 0);
    for (const char* piece :
         {"object 0 (base): ", "fitted to 1280 triangles", "object 1 (link 1): ", "fitted to 256 triangles"})
        EXPECT_NE(result.out.find(piece), std::string::npos) << "missing: " << piece << "\nin:\n" << result.out;

    // The forearm's cylinder: its ends' centres, and its radius across each axis.
    vec3 end0 = to_model(transform_point(fore_frame(0, test_arm_tilt_degrees, 0), {0, 0, 0}));
    vec3 end1 = to_model(transform_point(fore_frame(0, test_arm_tilt_degrees, 0), {0.3, 0, 0}));
    vec3 axis = unit(end1 - end0);
    double r = 0.03 * scale;
    vec3 across{r * std::sqrt(1 - axis[0] * axis[0]), r * std::sqrt(1 - axis[1] * axis[1]),
                r * std::sqrt(1 - axis[2] * axis[2])};
    const box_extent expected[] = {
        {{-0.05 * scale, -0.05 * scale, -0.15 * scale}, {0.05 * scale, 0.05 * scale, -0.05 * scale}},
        {{0, -0.02 * scale, -0.02 * scale}, {40, 0.02 * scale, 0.02 * scale}},
        {{std::min(end0[0], end1[0]) - across[0], -across[1], std::min(end0[2], end1[2]) - across[2]},
         {std::max(end0[0], end1[0]) + across[0], across[1], std::max(end0[2], end1[2]) + across[2]}},
    };
    ASSERT_TRUE(load(folder / "robot.dat"));
    for (int object = 0; object < 3; ++object) {
        box_extent got = extent_of(model_corners(object));
        const box_extent& e = expected[object];
        double tolerance = 0.03 * (e.high - e.low).norm();  // the fit's error is a few percent of the diagonal
        for (double d : {got.low[0] - e.low[0], got.low[1] - e.low[1], got.low[2] - e.low[2], got.high[0] - e.high[0],
                         got.high[1] - e.high[1], got.high[2] - e.high[2]})
            EXPECT_LT(std::fabs(d), tolerance) << "object " << object;
    }
}

// Robots built to make an import run away end in one line, or in a whole model, with their
// work bounded by the import's caps rather than by their size: a file under many names is
// read once; many small links are fitted as some tens of groups; XML past any robot's
// shape is refused before it is parsed; and a number past any robot's prints short.
TEST(urdf_import, robots_built_to_run_away_end_in_one_line_or_a_whole_model) {
    auto with_links = [](int count, auto geometry) {
        test_arm arm;
        for (int k = 0; k < count; ++k)
            arm.extra += "<link name=\"s" + std::to_string(k) + "\"><visual><geometry>" + geometry(k) +
                         "</geometry></visual></link><joint name=\"f" + std::to_string(k) +
                         "\" type=\"fixed\"><parent link=\"base\"/><child link=\"s" + std::to_string(k) +
                         "\"/><origin xyz=\"" + std::to_string(0.01 * (k % 70)) + " " +
                         std::to_string(0.01 * (k / 70)) + " -0.1\"/></joint>\n";
        return arm;
    };
    // One small COLLADA part named 4,000 ways; read once, it is placed 4,000 times.
    test_arm spellings = with_links(4000, [](int k) {
        std::string name = "part.dae";
        for (int d = 0; d < k % 40; ++d) name = "./" + name;
        if (k % 3 == 1) name = "meshes/../" + name;
        if (k % 3 == 2) name = "alias.dae";
        return "<mesh filename=\"" + name + "\"/>";
    });
    // 5,000 links of a sphere each: millions of triangles, fitted as some tens of groups.
    test_arm spheres = with_links(5000, [](int) { return std::string("<sphere radius=\"0.004\"/>"); });
    test_arm far_limits;
    far_limits.lift_limits = "lower=\"1e308\" upper=\"1e308\"";
    std::string attributes = urdf_text({});
    std::string many;
    for (int k = 0; k < 80000; ++k) many += " a" + std::to_string(k) + "=\"1\"";
    attributes.replace(attributes.find("<robot name=\"test_arm\""), 22, "<robot name=\"test_arm\"" + many);
    struct {
        const char* name;
        std::string urdf;
        int status;
        std::string says;  // a line of the output, or its start
    } const cases[] = {
        {"a mesh under 4,000 names", urdf_text(spellings), 0, "object 0 (base): "},
        {"5,000 links of a sphere each", urdf_text(spheres), 0, "object 0 (base): "},
        {"80,000 attributes on <robot>", attributes, 1,
         "arm.urdf: error: an element holds more than 1000 attributes, far past any robot description"},
        {"limits of 1e308", urdf_text(far_limits), 0,
         "warning: joint lift's limits, inf to inf deg (1e+308 to 1e+308 rad), exclude its 30 deg in the shown pose"},
    };
    for (const auto& c : cases) {
        fs::path folder = fresh_folder();
        write_test_arm(folder);
        write_text(folder / "part.dae",
                   collada_text(box_mesh({-0.004, -0.004, -0.004}, {0.004, 0.004, 0.004}), 1, "Z_UP"));
        fs::create_symlink("part.dae", folder / "alias.dae");
        write_text(folder / "arm.urdf", c.urdf);
        run_result result = run(folder, import_arm);
        EXPECT_EQ(result.status, c.status) << c.name << ":\n" << result.out;
        std::vector<std::string> lines = lines_of(result.out);
        EXPECT_TRUE(
            std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(c.says, 0) == 0; }))
            << c.name << ":\n"
            << result.out;
        for (const std::string& line : lines) EXPECT_LT(line.size(), 400U) << c.name << ": " << line;
        EXPECT_EQ(fs::exists(folder / "robot.dat"), c.status == 0) << c.name;
    }
    // A URDF that is a FIFO is never waited on.
    fs::path folder = fresh_folder();
    ASSERT_EQ(::mkfifo((folder / "arm.urdf").c_str(), 0644), 0);
    run_result fifo = run(folder, import_arm);
    EXPECT_EQ(fifo.status, 1);
    EXPECT_EQ(fifo.out, "arm.urdf: error: a FIFO, not a regular file\n");
}
