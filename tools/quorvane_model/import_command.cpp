// quorvane-model import: meshes from modelling tools into a model file, each file (or
// each named part of one) the next object: the first the base, then link 1, then link 2;
// or a URDF robot (a file whose root element is <robot>), mapped onto the viewer's arm.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "mesh/mesh_placement.h"
#include "mesh/mesh_reader.h"
#include "mesh/object_joining.h"
#include "model/robot_store.h"
#include "model_writing.h"
#include "output_file.h"
#include "robot_options.h"
#include "text/line_format.h"
#include "text/printable_line.h"
#include "tool_common.h"
#include "urdf_import.h"
#include "xml/xml_scan.h"

namespace quorvane_model {

using namespace text;
using namespace mesh;
using namespace urdf;

namespace {

struct mesh_source {
    std::string path;
    char up = 'z';                      // the mesh's up axis, turned to z first
    double scale = 1.0;                 // then this
    std::array<double, 3> translate{};  // then this
};

// The turn that brings a mesh's up axis to the viewer's z, keeping its handedness.
Eigen::Matrix3d up_turn(char up) {
    Eigen::Matrix3d turn;
    if (up == 'y')
        turn << 1, 0, 0, 0, 0, -1, 0, 1, 0;  // y to z, z to -y
    else if (up == 'x')
        turn << 0, 0, -1, 0, 1, 0, 1, 0, 0;  // x to z, z to -x
    else
        turn.setIdentity();
    return turn;
}

bool has_extension(const std::string& path, const std::string& extension) {
    return path.size() > extension.size() &&
           path.compare(path.size() - extension.size(), extension.size(), extension) == 0;
}

std::string file_name_of(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string placement_text(const mesh_source& s) {
    std::string text = s.up == 'z' ? "" : std::string("--up ") + s.up;
    if (s.scale != 1) text += std::string(text.empty() ? "" : " ") + "--scale " + text::formatted("%g", s.scale);
    if (s.translate != std::array<double, 3>{})
        text += std::string(text.empty() ? "" : " ") + "--translate " +
                text::formatted("%g,%g,%g", s.translate[0], s.translate[1], s.translate[2]);
    return text.empty() ? "" : "at " + text;
}

// What the reads so far have taken of the import's allowances.
struct import_reading {
    std::uint64_t placed_corners = 0;
    double seconds_left = import_reading_seconds;
};

// A file or a part of one refused, on standard output with the rest of the import's report.
void report_refused(const std::string& what, const std::string& why) {
    std::printf("%s: error: %s\n", what.c_str(), why.c_str());
}

// Reads the source's parts; reports a file that cannot be opened or is refused.
mesh_read read_parts(const mesh_source& source, bool fit, import_reading& reading, std::vector<mesh_part>& parts,
                     std::vector<input_file>& brought_in) {
    std::string why;
    read_log log;
    log.seconds_allowed = reading.seconds_left;
    mesh_read result =
        read_mesh_file(source.path, fit ? mesh_detail::for_fitting : mesh_detail::whole, parts, why, &log);
    reading.seconds_left -= log.seconds_taken;
    for (const std::string& opened : log.files_opened) brought_in.push_back({opened, brought_in_by_mesh(source.path)});
    if (result == mesh_read::cannot_open) tool_failure("%s: cannot open: %s", source.path.c_str(), why.c_str());
    if (result == mesh_read::refused) report_refused(source.path, why);
    return result;
}

affine_map placement_of(const mesh_source& source) {
    affine_map map = affine_map::Identity();
    map.linear() = up_turn(source.up) * source.scale;
    map.translation() = geometry::to_vec3(source.translate);
    return map;
}

// Parts are named within their file only where the file holds several.
std::string part_object_name(const std::string& file, const mesh_part& part, std::size_t parts) {
    if (parts == 1) return file;
    return file + ", part " + (part.name.empty() ? "(unnamed)" : printable_line(part.name, 60));
}

enum class parts_placed {
    all,
    some_refused,
    too_many_corners  // the import's corners in all: no file after this one is read
};

// Places each part of the source as an object of placed; reports each part refused and
// each with slivers left out.
parts_placed place_parts(const mesh_source& source, const std::vector<mesh_part>& parts, bool fit,
                         import_reading& reading, file_objects& placed) {
    const affine_map map = placement_of(source);
    parts_placed result = parts_placed::all;
    std::string why;
    for (const mesh_part& part : parts) {
        mesh_object object;
        object.name = part_object_name(placed.name, part, parts.size());
        if (!count_corners(reading.placed_corners, part.corners.size(), why)) {
            report_refused(source.path, why);
            return parts_placed::too_many_corners;
        }
        if (!place_part(part, map, placement_text(source), fit ? sliver_rule::drop : sliver_rule::refuse, object,
                        why)) {
            report_refused(object.name, why);
            result = parts_placed::some_refused;
            continue;
        }
        if (object.slivers > 0)
            std::printf("%s: note: %s\n", object.name.c_str(),
                        slivers_text(object.slivers, part.file_triangles).c_str());
        placed.parts.push_back(object);
    }
    return result;
}

// Reads every source into objects; reports each file's problem and goes on to the next,
// so that one run names them all. False if any was refused.
bool read_sources(const std::vector<mesh_source>& sources, bool fit, std::vector<mesh_object>& objects,
                  std::vector<input_file>& brought_in, bool& cannot_open) {
    bool all = true;
    std::vector<file_objects> files;
    import_reading reading;
    for (const mesh_source& source : sources) {
        std::vector<mesh_part> parts;
        mesh_read result = read_parts(source, fit, reading, parts, brought_in);
        if (result != mesh_read::read) {
            cannot_open = cannot_open || result == mesh_read::cannot_open;
            all = false;
            continue;
        }
        files.push_back({file_name_of(source.path), {}});
        switch (place_parts(source, parts, fit, reading, files.back())) {
        case parts_placed::too_many_corners:
            return false;
        case parts_placed::some_refused:
            all = false;
            break;
        case parts_placed::all:
            break;
        }
    }
    bool join = fit && more_parts_than_objects(files);
    if (join)
        std::printf(
            "note: the files hold %zu parts, more than the %d objects the viewer holds; each file's parts are fitted "
            "as one object\n",
            part_count(files), MAX_OBJECT);
    std::vector<mesh_object> read = objects_of_files(files, join);
    objects.insert(objects.end(), read.begin(), read.end());
    return all;
}

// What the command line asks for, as it is read word by word.
struct import_request {
    std::vector<mesh_source> sources;
    mesh_source next;     // the placement the next mesh gets
    char up = 'z';        // sticks until the next --up
    bool placed = false;  // --scale or --translate given, and no mesh after them yet
    bool fit = false;
    bool turned = false;  // --up given
    const char* out = nullptr;
    urdf_options robot;
    bool robot_options = false;
};

std::string take_joints(import_request& r, const char* value) {
    std::string names = value != nullptr ? value : "";
    r.robot.joint_names.clear();
    for (std::size_t at = 0; value != nullptr && at <= names.size();) {
        std::size_t comma = std::min(names.find(',', at), names.size());
        r.robot.joint_names.push_back(names.substr(at, comma - at));
        at = comma + 1;
    }
    if (r.robot.joint_names.size() != 3 ||
        std::count(r.robot.joint_names.begin(), r.robot.joint_names.end(), std::string()) > 0)
        return "--joints takes three joint names, as in --joints pan,lift,elbow";
    r.robot_options = true;
    return "";
}

std::string take_packages(import_request& r, const char* value) {
    r.robot_options = true;
    return take_package_path(value, r.robot.package_folders, r.robot.named_packages);
}

std::string take_up(import_request& r, const char* value) {
    std::string axis = value != nullptr ? value : "";
    if (axis != "x" && axis != "y" && axis != "z") return "--up takes x, y or z, as in --up y";
    r.up = axis[0];
    r.next.up = r.up;
    r.turned = true;
    return "";
}

std::string take_scale(import_request& r, const char* value) {
    std::array<double, 1> factor{};
    if (value == nullptr || !parse_reals(value, factor) || factor[0] == 0)
        return "--scale takes a number other than 0, as in --scale 2.5";
    r.next.scale = factor[0];
    r.placed = true;
    return "";
}

std::string take_translate(import_request& r, const char* value) {
    if (value == nullptr || !parse_reals(value, r.next.translate))
        return "--translate takes X,Y,Z, as in --translate 0,0,-20";
    r.placed = true;
    return "";
}

std::string take_mesh(import_request& r, const char* path) {
    if (take_xacro_argument(path, r.robot.xacro_args)) {
        r.robot_options = true;
        return "";
    }
    r.next.path = path;
    r.sources.push_back(r.next);
    r.next = mesh_source{};
    r.next.up = r.up;
    r.placed = false;
    return "";
}

// The command's table, bound to r.
std::vector<command_option> options(import_request& r) {
    auto with = [&r](std::string (*take)(import_request&, const char*)) {
        return [&r, take](const char* value) { return take(r, value); };
    };
    auto flag = [&r](bool& set, bool for_robot) {
        return [&r, &set, for_robot](const char*) {
            set = true;
            r.robot_options = r.robot_options || for_robot;
            return std::string();
        };
    };
    return {
        {"--fit", "--fit", false,
         "fit every mesh, closed or not, with a union of a few convex\n"
         "solids of flat faces, sharing the tables among the objects so\n"
         "that the worst fit is as close as it can be; a mesh that already\n"
         "fits exactly is kept as it is. Each object's error is reported\n"
         "both ways against the mesh's own surface, as a share of its\n"
         "box's diagonal\n",
         flag(r.fit, false)},
        {"--up", "--up AXIS", true,
         "the meshes after it stand with AXIS (x, y or z) up: they are\n"
         "turned so that it points up the viewer's z. Coordinates are\n"
         "otherwise taken as the file writes them, in its unit (COLLADA's\n"
         "<unit> applies, its up axis does not), and the viewer's up is z:\n"
         "a Y-up mesh (glTF, and the OBJ of most modelling tools) needs\n"
         "--up y to stand up. Default z\n",
         with(take_up)},
        {"--scale", "--scale S", true, "multiply the next MESH's coordinates by S\n", with(take_scale)},
        {"--translate", "--translate X,Y,Z", true, "then move the next MESH by (X, Y, Z)\n", with(take_translate)},
        {"-o", "-o robot.dat", true, "the model file to write (never a file the import reads)\n", output_name(r.out)},
        {nullptr, nullptr, false,
         "Afterwards each object's box is printed, with a warning if the model will not show well\n"
         "in the viewer's fixed camera, and the --scale that would frame it.\n"
         "Meshes are read in a separate process limited to 1 GiB of memory and 20 s, so a damaged\n"
         "file is refused with one line; an import brings in at most 4 million corners. The model\n"
         "is written through a temporary file: a failed import leaves nothing behind.\n"
         "A URDF robot (a .urdf file, or one whose root element is <robot>) becomes the\n"
         "viewer's arm in one run. Its base is its first revolute or continuous joint from the\n"
         "root; joint 1 the next turning joint whose axis is within 1 degree of a right angle to\n"
         "the base's; joint 2 the next after that within 1 degree of parallel to joint 1's.\n"
         "Turning joints passed over (a roll joint on a 7-axis arm) are held at 0. The links each\n"
         "joint moves go into the base, link 1 and link 2, and the three are fitted as with --fit.\n"
         "Meshes are read as robotics tools read them: in their link's frame as written, in the\n"
         "file's unit. It reports which robot joint each of the viewer's keys turns, and which way,\n"
         "and, in place of --scale advice, which of the viewer's poses take the arm out of view.\n"
         "A robot described in xacro (a .xacro file, or a URDF that uses xacro) is expanded first,\n"
         "as 'quorvane-model xacro' writes it, with its arguments given as NAME:=VALUE.\n",
         nullptr},
        {"--joints", "--joints A,B,C", true,
         "the robot's joints for the base, joint 1 and joint 2, on one path\n"
         "from the root in that order (where the robot has several arms)\n",
         with(take_joints)},
        {"--arm-only", "--arm-only", false,
         "leave out of the base every branch that moves by a joint of its\n"
         "own (another arm, a head, wheels): it holds only the links from\n"
         "the root to joint 1 and those fixed to them\n",
         flag(r.robot.arm_only, true)},
        {"--collision", "--collision", false, "take the links' collision shapes instead of their visual ones\n",
         flag(r.robot.collision, true)},
        {"--package-path", "--package-path DIR", true,
         "look for package://NAME/ meshes and xacro's $(find NAME) in DIR\n"
         "(a package, or a folder of packages; relative folders such as .\n"
         "and .. too), before the folders of ROS_PACKAGE_PATH and last the\n"
         "folder that holds the robot's own package; repeatable. NAME=DIR\n"
         "names package NAME's folder outright, whatever it is called\n",
         with(take_packages)},
    };
}

int run(int argc, char** argv) {
    import_request r;
    int status = status_ok;
    auto mesh = [&r](const char* path) { return take_mesh(r, path); };
    if (!parse_command_line(import_command, options(r), argc, argv, mesh, status)) return status;
    if (r.placed) return usage_error(import_command, "--scale and --translate must come before the mesh they place");
    if (r.sources.empty()) return usage_error(import_command, "at least one mesh file is needed");
    if (int refused = output_required(import_command, r.out); refused != status_ok) return refused;
    bool is_robot = false;
    std::vector<input_file> inputs;
    for (const mesh_source& s : r.sources) {
        bool robot_file =
            has_extension(s.path, ".urdf") || has_extension(s.path, ".xacro") || xml::root_element_is(s.path, "robot");
        inputs.push_back({s.path, robot_file ? "the robot description" : "the mesh " + s.path});
        if (robot_file) {
            if (r.sources.size() > 1)
                return usage_error(import_command, s.path + " is a URDF robot: import it on its own");
            if (s.scale != 1 || s.translate != std::array<double, 3>{} || r.turned)
                return usage_error(import_command,
                                   "--scale, --translate and --up do not apply to a URDF: its joints place it");
            is_robot = true;
        }
    }
    if (int refused = output_allowed(import_command, r.out, inputs); refused != status_ok) return refused;
    if (is_robot) {
        r.robot.path = r.sources.front().path;
        return import_urdf(r.robot, r.out);
    }
    if (r.robot_options)
        return usage_error(
            import_command,
            "--joints, --arm-only, --collision, --package-path and NAME:=VALUE apply to a URDF robot only");

    std::vector<mesh_object> objects;
    bool cannot_open = false;
    if (!read_sources(r.sources, r.fit, objects, inputs, cannot_open)) return status_refused;
    // The meshes may have brought in files of their own as they were read: inputs too.
    if (int refused = output_allowed(import_command, r.out, inputs); refused != status_ok) return refused;
    const mesh_source& first = r.sources.front();
    framing_hint hint{r.sources.size() == 1, first.scale, {first.translate[0], first.translate[1], first.translate[2]}};
    return write_model_from(std::move(objects), r.fit, r.out, hint);
}

}  // namespace

const command import_command{
    "import",
    "quorvane-model import [--fit] [--up AXIS] [--scale S] [--translate X,Y,Z] MESH... -o robot.dat\n"
    "       quorvane-model import ROBOT.urdf|ROBOT.xacro [NAME:=VALUE]... [--joints A,B,C] [--arm-only] [--collision]\n"
    "              [--package-path DIR]... -o robot.dat",
    "Reads meshes (STL, OBJ, PLY, OFF, COLLADA, glTF, 3DS and FBX, by their extensions) into\n"
    "a model file. Each MESH file, or each named part of one, becomes the next model\n"
    "object: the first the base, the second link 1, the third link 2.\n"
    "Without --fit the meshes are taken exactly: corners at one place are welded, adjacent\n"
    "triangles in one plane are merged into convex faces, faces are turned to face outward.\n"
    "A mesh that is not a closed surface turned one way, or that does not fit the tables\n"
    "(10 objects, 50 faces, 100 edges, 100 vertices in all), is refused, saying where.\n",
    own_rows<import_request, options>,
    "Exit status: 0 written; 1 a mesh refused or a file cannot be read or written; 2 a wrong\n"
    "command line (-o is required, and must not name an input).\n",
    run};

}  // namespace quorvane_model
