// The table of real robots.
#include "real_robots.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

namespace fs = std::filesystem;

const std::string dart = "/usr/share/doc/dart/data/urdf";

// The packages under a repository's folder, by the names their package.xml files give.
std::map<std::string, std::string> packages_under(const fs::path& repository) {
    std::map<std::string, std::string> packages;
    std::error_code error;
    for (fs::recursive_directory_iterator it(repository, error), end; !error && it != end; it.increment(error)) {
        if (it.depth() > 3 || it->path().filename() != "package.xml") continue;
        std::ifstream in(it->path());
        std::stringstream text;
        text << in.rdbuf();
        std::smatch name;
        std::string xml = text.str();
        if (std::regex_search(xml, name, std::regex("<name>\\s*([^<\\s]+)\\s*</name>")))
            packages[name[1]] = it->path().parent_path().string();
    }
    return packages;
}

// The vendor descriptions in xacro: the xacro is expanded by the import itself, and the
// reference renderer reads the expansion of xacro's own in expanded/.
void add_xacro_robots(const fs::path& folder, std::vector<real_robot>& robots) {
    for (const vendor_xacro& x : vendor_xacros(folder.string())) {
        if (!fs::exists(x.xacro)) continue;
        robots.push_back({"xacro_" + x.name,
                          x.name + " (xacro)",
                          x.xacro,
                          x.arguments,
                          x.expanded,
                          "--package-path '" + x.repository + "'",
                          packages_under(x.repository),
                          x.joints,
                          {},
                          {-60, 60, -60},
                          "the shared robots folder's xacro/" + x.name + ", as its vendor publishes it"});
    }
}

}  // namespace

// xacro/manifest: NAME|REPOSITORY-FOLDER|XACRO|ARGUMENTS|BASE,JOINT1,JOINT2 a line.
std::vector<vendor_xacro> vendor_xacros(const std::string& xacro_folder) {
    fs::path folder(xacro_folder);
    std::vector<vendor_xacro> found;
    std::ifstream manifest(folder / "manifest");
    for (std::string line; std::getline(manifest, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        std::stringstream split(line);
        for (std::string field; std::getline(split, field, '|');) fields.push_back(field);
        if (fields.size() != 5) continue;
        std::vector<std::string> joints;
        std::stringstream names(fields[4]);
        for (std::string name; std::getline(names, name, ',');) joints.push_back(name);
        if (joints.size() != 3) continue;
        fs::path repository = folder / fields[0] / fields[1];
        found.push_back({fields[0],
                         repository.string(),
                         (repository / fields[2]).string(),
                         fields[3],
                         (folder / "expanded" / (fields[0] + ".urdf")).string(),
                         {joints[0], joints[1], joints[2]}});
    }
    return found;
}

std::vector<real_robot> real_robots(const std::string& robots_dir) {
    std::vector<real_robot> robots;
    robots.push_back(
        {"kr5",
         "KUKA KR5 sixx R650",
         dart + "/KR5/KR5 sixx R650.urdf",
         "",
         dart + "/KR5/KR5 sixx R650.urdf",
         "",
         {},
         {"shoulder_yaw", "shoulder_pitch", "elbow_pitch"},
         {"warning: the shoulder axis (shoulder_pitch) misses the base axis (shoulder_yaw) by 0.075 in the "
          "URDF's units, 11.11 in model units: the viewer turns the base about a vertical axis through the "
          "shoulder, that far from the robot's own"},
         {-60, 60, -60},
         "Debian's dart-doc, /usr/share/doc/dart/data/urdf/KR5 (DART, BSD-2-Clause)"});
    robots.push_back({"wam",
                      "Barrett WAM (7 axes)",
                      dart + "/wam/wam.urdf",
                      "",
                      dart + "/wam/wam.urdf",
                      "--package-path herb_description=" + dart + "/wam",
                      {{"herb_description", dart + "/wam"}},
                      {"/j1", "/j2", "/j4"},
                      {"held at 0, with no key of the viewer's to turn it: /j3 (between joint 1 and joint 2)"},
                      {-60, 60, -60},
                      "Debian's dart-doc, /usr/share/doc/dart/data/urdf/wam (DART, BSD-2-Clause)"});
    struct shared {
        const char* name;
        const char* title;
        const char* urdf;  // in the robot's folder
        std::array<std::string, 3> joints;
        std::vector<std::string> lines;
        std::array<int, 3> pose;
        const char* source;
    } const in_shared[] = {
        {"ur10",
         "Universal Robots UR10",
         "robots/ur_description/urdf/ur10_robot.urdf",
         {"shoulder_pan_joint", "shoulder_lift_joint", "elbow_joint"},
         {"at the viewer's 0,0,0 the robot is shown with every joint at 0"},
         {-60, 60, -60},
         "example-robot-data (Gepetto, BSD-3-Clause)"},
        {"panda",
         "Franka Emika Panda (7 axes)",
         "robots/panda_description/urdf/panda.urdf",
         {"panda_joint1", "panda_joint2", "panda_joint4"},
         {"held at 0, with no key of the viewer's to turn it: panda_joint3 (between joint 1 and joint 2)"},
         {-60, 60, -60},
         "example-robot-data (Gepetto, BSD-3-Clause)"},
        {"irb120",
         "ABB IRB 120",
         "abb_irb120_support/urdf/irb120_3_58.urdf",
         {"joint_1", "joint_2", "joint_3"},
         {},
         {-60, 60, -60},
         "ROS-Industrial's abb_experimental, through urdf_files_dataset"},
        {"puma560",
         "Unimation PUMA 560",
         "puma560_description/urdf/puma560_robot.urdf",
         {"j1", "j2", "j3"},
         {},
         {-60, 60, -60},
         "robotics-toolbox-python's rtb-data, through urdf_files_dataset"},
    };
    for (const shared& s : in_shared) {
        fs::path folder = fs::path(robots_dir) / s.name;
        if (!fs::exists(folder / s.urdf)) continue;
        std::map<std::string, std::string> packages;
        // Each robot's folder is its packages' home: one package.xml at its root, or
        // packages as folders of their names.
        packages["example-robot-data"] = folder.string();
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.is_directory()) packages[entry.path().filename().string()] = entry.path().string();
        robots.push_back({s.name, s.title, (folder / s.urdf).string(), "", (folder / s.urdf).string(),
                          "--package-path '" + folder.string() + "'", packages, s.joints, s.lines, s.pose, s.source});
    }
    add_xacro_robots(fs::path(robots_dir) / "xacro", robots);
    return robots;
}

std::vector<std::string> chosen_joints(const std::string& report) {
    const std::string mark = "the viewer's base, joint 1 and joint 2 are its joints ";
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);) {
        std::size_t at = line.find(mark);
        if (at == std::string::npos) continue;
        std::string rest = line.substr(at + mark.size());
        std::size_t comma = rest.find(", "), and_at = rest.rfind(" and ");
        if (comma == std::string::npos || and_at == std::string::npos || and_at < comma) return {};
        return {rest.substr(0, comma), rest.substr(comma + 2, and_at - comma - 2), rest.substr(and_at + 5)};
    }
    return {};
}
