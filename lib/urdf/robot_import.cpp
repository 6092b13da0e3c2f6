// Reading, mapping and placing a URDF robot for the import.
#include "urdf/robot_import.h"

#include <array>
#include <cmath>
#include <cstdlib>

#include "files/input_files.h"
#include "text/line_format.h"
#include "text/name_list.h"
#include "text/printable_line.h"
#include "urdf/arm_joints.h"
#include "urdf/primitive_shapes.h"
#include "urdf/robot_tree.h"

namespace urdf {

using namespace geometry;
using namespace mesh;
using namespace text;

namespace {

// The names of the three objects the import fills, indexed by the mapping's object number 0, 1 or
// 2.
constexpr std::array<const char*, 3> object_names{"base", "link 1", "link 2"};

// "viewer joint 1 = 90 deg - shoulder (opposite direction: u turns it the negative way, d the positive)";
// plus is what turns the viewer's joint the positive way, with its verb.
std::string correspondence(const std::string& viewer, const std::string& joint, double reference, bool same,
                           const char* plus, const char* minus) {
    // Worked case for the same direction: at "90" gives "shoulder - 90 deg", and at "-30" gives
    // "shoulder + 30 deg". For the opposite direction, at "90" gives "90 deg - shoulder", and at
    // "0" gives "-shoulder".
    std::string at = degrees_of_radians(reference), value;
    if (same)
        value = at == "0" ? joint : joint + (at[0] == '-' ? " + " + at.substr(1) : " - " + at) + " deg";
    else
        value = at == "0" ? "-" + joint : at + " deg - " + joint;
    // plus names the control that turns the robot's joint the positive way when the directions
    // agree, and the negative way when they do not. minus names the control for the other way.
    return viewer + " = " + value + (same ? " (same direction: " : " (opposite direction: ") + plus + " it the " +
           (same ? "positive" : "negative") + " way, " + minus + " the " + (same ? "negative" : "positive") + ")";
}

// The start of a refusal for an object no shape fills.
std::string empty_object_text(std::size_t object) {
    // object_names.at throws std::out_of_range for an object above 2.
    return "object " + std::to_string(object) + " (" + object_names.at(object) + ") would be empty: ";
}

// The mesh kind falls out of the switch to the final return, so every kind gets a name, including
// any value outside the listed ones.
const char* shape_name(urdf_shape::kind k) {
    switch (k) {
    case urdf_shape::kind::box:
        return "box";
    case urdf_shape::kind::cylinder:
        return "cylinder";
    case urdf_shape::kind::sphere:
        return "sphere";
    case urdf_shape::kind::mesh:
        break;
    }
    return "mesh";
}

}  // namespace

xacro::expansion_options xacro_expansion(const urdf_options& options, mesh_files& packages) {
    xacro::expansion_options x;
    x.args = options.xacro_args;
    x.find_package = [&packages](const std::string& package, std::string& folder, std::string& why) {
        return packages.package_folder(package, folder, why);
    };
    // An unset variable returns false, so the expansion can tell an unset variable from an empty
    // one.
    x.environment = [](const std::string& name, std::string& out) {
        const char* value = std::getenv(name.c_str());
        if (value == nullptr) return false;
        out = value;
        return true;
    };
    return x;
}

robot_import::robot_import(const urdf_options& options)
    : options_(options), files_(options.path, options.package_folders, options.named_packages) {}

// The link is named through link_name, so the refusal shows it printable and at most 80 characters
// long.
import_step robot_import::refuse_link(std::size_t link, const std::string& why) const {
    return {import_step::outcome::refused, "link " + link_name(robot_, link) + ": " + why};
}

void robot_import::note_on_link(std::size_t link, const std::string& text) {
    placed_.notes.push_back("note: link " + link_name(robot_, link) + ": " + text);
}

// The steps run in order, and the first one that fails returns at once with its why; an empty
// import_step is the success that place_urdf_robot tests with done(). read_urdf also fills
// xacro_files_, which resolve_meshes later lists as inputs.
import_step robot_import::read_and_map() {
    std::string why;
    // The expansion options refer to files_, a member, so they stay valid for the whole read.
    switch (read_urdf(options_.path, xacro_expansion(options_, files_), robot_, why, xacro_files_)) {
    case urdf_read::cannot_open:
        return {import_step::outcome::cannot_open, why};
    case urdf_read::refused:
        return {import_step::outcome::refused, why};
    case urdf_read::read:
        break;
    }
    if (!choose_joints(robot_, options_.joint_names, mapping_.joints, why)) return {import_step::outcome::refused, why};
    if (!map_arm(robot_, mapping_.joints, mapping_, why)) return {import_step::outcome::refused, why};
    // Links that the left-out branches hold are given a negative object in object_of_link. This
    // must run before the shape check, so that those links neither fill nor empty an object.
    if (options_.arm_only) left_out_ = leave_out_branches(robot_, mapping_.joints, mapping_.object_of_link);
    if (!every_object_has_shapes(why)) return {import_step::outcome::refused, why};
    return {};
}

// Each of the three objects needs at least one of its links to carry shapes of the kind the
// options choose. other_kind records whether the other kind exists, so that the refusal can point
// to the flag that would take it.
bool robot_import::every_object_has_shapes(std::string& why) const {
    for (int object = 0; object < 3; ++object) {
        std::vector<std::string> links;
        bool any = false, other_kind = false;
        for (std::size_t l = 0; l < robot_.links.size(); ++l) {
            if (mapping_.object_of_link[l] != object) continue;
            links.push_back(link_name(robot_, l));
            any = any || !shapes_of(l).empty();
            // With --collision the other kind is the visual shapes; without it, the collision
            // shapes.
            other_kind =
                other_kind || !(options_.collision ? robot_.links[l].visuals : robot_.links[l].collisions).empty();
        }
        if (!any) {
            why = empty_object_text(static_cast<std::size_t>(object)) + "none of its links (" + name_list(links) +
                  ") has " + shapes_word() + " shapes" +
                  (other_kind ? options_.collision ? "; without --collision the visual shapes are taken"
                                                   : "; --collision takes their collision shapes"
                              : "");
            return false;
        }
    }
    return true;
}

// Each distinct mesh name, as the URDF writes it, is resolved once across all links. Links left
// out by --arm-only and primitive shapes are skipped, and the first name that fails to resolve
// refuses the whole import.
import_step robot_import::resolve_meshes(std::vector<file_read>& inputs) {
    std::map<files::identity, std::string> named_by_identity;  // the first name each file was given
    for (std::size_t l = 0; l < robot_.links.size(); ++l)
        for (const urdf_shape& s : shapes_of(l)) {
            if (mapping_.object_of_link[l] < 0 || s.shape != urdf_shape::kind::mesh || meshes_.count(s.file) > 0)
                continue;
            mesh_file file;
            std::string why;
            if (!files_.resolve(s.file, file.path, why))
                return refuse_link(l, "mesh " + printable_line(s.file) + ": " + why);
            inputs.push_back({file.path, "the mesh " + printable_line(s.file) + " of link " + link_name(robot_, l)});
            // One file under several names (./arm.stl, arm.stl, a link to it) is read once.
            if (files::identity id; files::identity_of(file.path, id)) {
                // emplace keeps the first name for an identity. Every later name for that file
                // gets same_as set to the first, and place_mesh then reads and reuses the first
                // name's entry.
                auto [first, added] = named_by_identity.emplace(id, s.file);
                if (!added) file.same_as = first->second;
            }
            meshes_.emplace(s.file, file);
        }
    // The package.xml files looked into count as read: one written over would lose its package.
    for (const std::string& manifest : files_.manifests_read()) inputs.push_back({manifest, "a package's package.xml"});
    for (const std::string& file : xacro_files_) inputs.push_back({file, "a file the xacro description reads"});
    return {};
}

// The placement text is formatted once, with the scale to four significant digits, and is shared
// by every part placed.
import_step robot_import::place_shapes(std::vector<file_read>& inputs) {
    const std::string placement =
        text::formatted("placed on the arm at %.4g model units to the URDF's one", mapping_.scale);
    for (std::size_t l = 0; l < robot_.links.size(); ++l) {
        if (mapping_.object_of_link[l] < 0) continue;  // left out by --arm-only
        mesh_object& object = entry(placed_.objects, mapping_.object_of_link[l]);
        for (const urdf_shape& s : shapes_of(l)) {
            // The shape's frame in its link is applied first, then the link's frame in the root,
            // then to_model, which takes the root frame into the model.
            const affine_map map = mapping_.to_model * (mapping_.link_frames[l] * s.origin);
            import_step step = s.shape == urdf_shape::kind::mesh ? place_mesh(l, s, map, placement, object, inputs)
                                                                 : place_primitive(l, s, map, placement, object);
            // The first shape that is refused stops the placing; the shapes placed before it stay
            // in the objects.
            if (!step.done()) return step;
        }
        // end_group is called once for each kept link, after all of its shapes, even for a link
        // that has none.
        end_group(object);
    }
    // The check for empty objects waits until every link is placed, because an object's shapes may
    // come from several links.
    return name_objects();
}

import_step robot_import::place_primitive(std::size_t link, const urdf_shape& s, const affine_map& map,
                                          const std::string& placement, mesh_object& object) {
    mesh_part part;
    // A primitive with a zero size only gets a note. If every shape of an object is dropped this
    // way, name_objects refuses afterwards.
    if (!primitive_part(s, part)) {
        note_on_link(link,
                     std::string("its ") + shape_name(s.shape) + " encloses no volume (a size of 0) and is left out");
        return {};
    }
    std::string why;
    // placed_corners_ is a running count over all the shapes placed so far, and count_corners may
    // refuse to add this part's corners to it.
    if (!count_corners(placed_corners_, part.corners.size(), why) ||
        !place_part(part, map, placement, sliver_rule::drop, object, why))
        return refuse_link(link, std::string("its ") + shape_name(s.shape) + ": " + why);
    return {};
}

import_step robot_import::place_mesh(std::size_t link, const urdf_shape& s, const affine_map& map,
                                     const std::string& placement, mesh_object& object,
                                     std::vector<file_read>& inputs) {
    // Only an exact 0 on an axis is refused here; other scales, negative ones included, go on to
    // be applied.
    if (s.scale[0] == 0 || s.scale[1] == 0 || s.scale[2] == 0)
        return refuse_link(link, "mesh " + printable_line(s.file) + " has a scale of 0, which flattens it");
    const mesh_file& named_file = meshes_.at(s.file);
    // A name that shares its file with an earlier name uses that earlier entry, so the file is
    // read once and its parts are shared.
    mesh_file& file = named_file.same_as.empty() ? meshes_.at(s.file) : meshes_.at(named_file.same_as);
    // The resolved path is added in parentheses only when it differs from the name as written.
    const std::string named = "mesh " + printable_line(s.file) +
                              (named_file.path == s.file ? "" : " (" + printable_line(named_file.path) + ")");
    if (import_step step = read_once(link, s.file, named, file, inputs); !step.done()) return step;
    affine_map scaled = affine_map::Identity();
    // The scale is applied in the mesh's own frame, along its own axes, before the shape's
    // placement.
    scaled.linear().diagonal() = s.scale;
    const affine_map scaled_map = map * scaled;
    // Slivers are counted per object, so the count from before this mesh lets the note report only
    // the slivers this mesh dropped.
    std::size_t slivers_before = object.slivers;
    std::uint64_t triangles = 0;
    std::string why;
    for (const mesh_part& part : file.parts) {
        if (!count_corners(placed_corners_, part.corners.size(), why) ||
            !place_part(part, scaled_map, placement, sliver_rule::drop, object, why))
            return refuse_link(link, named + ": " + why);
        triangles += part.file_triangles;
    }
    // The note is added only when this mesh dropped at least one sliver.
    if (object.slivers > slivers_before)
        note_on_link(link, named + ": " + slivers_text(object.slivers - slivers_before, triangles));
    return {};
}

import_step robot_import::read_once(std::size_t link, const std::string& name, const std::string& named,
                                    mesh_file& file, std::vector<file_read>& inputs) {
    // A file already read keeps its parts, so a second shape that names it places them again
    // without reading it.
    if (file.read) return {};
    std::string why;
    read_log log;
    // reading_left_ is one time budget shared by every mesh read: each read is allowed what
    // remains, and the time it took is subtracted.
    log.seconds_allowed = reading_left_;
    mesh_read result = read_mesh_file(file.path, mesh_detail::for_fitting, file.parts, why, &log);
    reading_left_ -= log.seconds_taken;
    // The files a mesh read opened are listed as inputs even when that read then fails.
    for (const std::string& opened : log.files_opened)
        inputs.push_back({opened, brought_in_by_mesh(printable_line(name))});
    switch (result) {
    case mesh_read::cannot_open:
        return refuse_link(link, "cannot open " + named + ": " + why);
    case mesh_read::refused:
        return refuse_link(link, named + ": " + why);
    case mesh_read::read:
        break;
    }
    // read is set only after a read that succeeds; both refusals return before this line.
    file.read = true;
    return {};
}

// An object whose links keep no corners after placing, because each of its shapes enclosed no
// volume, is refused. The names are set only once all three objects are known to hold corners.
import_step robot_import::name_objects() {
    for (std::size_t k = 0; k < 3; ++k)
        if (placed_.objects[k].corners.empty())
            return {import_step::outcome::refused,
                    empty_object_text(k) + "its links' only " + shapes_word() + " shapes enclose no volume"};
    for (std::size_t k = 0; k < 3; ++k) placed_.objects[k].name = object_names[k];
    return {};
}

void robot_import::add_joint_correspondence(std::vector<std::string>& lines) const {
    // The robot's joints for the viewer's base, joint 1 and joint 2, in that order.
    const std::array<int, 3>& j = mapping_.joints;
    add_line(lines, "%s: robot %s; the viewer's base, joint 1 and joint 2 are its joints %s, %s and %s\n",
             options_.path.c_str(), printable_line(robot_.name, 80).c_str(), joint_name(robot_, j[0]).c_str(),
             joint_name(robot_, j[1]).c_str(), joint_name(robot_, j[2]).c_str());
    // Only joint 1 has a reference angle; the base and joint 2 are given 0.
    lines.push_back(correspondence("viewer base", joint_name(robot_, j[0]), 0, mapping_.same_direction[0],
                                   "r and the middle button turn", "l"));
    lines.push_back(correspondence("viewer joint 1", joint_name(robot_, j[1]), mapping_.reference_angle,
                                   mapping_.same_direction[1], "u turns", "d"));
    lines.push_back(correspondence("viewer joint 2", joint_name(robot_, j[2]), 0, mapping_.same_direction[2],
                                   "the left button turns", "the right"));
}

void robot_import::add_shown_pose(std::vector<std::string>& lines) const {
    // The rounded text is compared, not the angle itself, so an angle that rounds to 0 at 0.01
    // degrees reads as every joint at 0.
    if (degrees_of_radians(mapping_.reference_angle) == "0")
        add_line(lines, "at the viewer's 0,0,0 the robot is shown with every joint at 0\n");
    else
        add_line(lines,
                 "at the viewer's 0,0,0 the robot is shown with %s at %s deg (%s rad) and every other joint at 0\n",
                 joint_name(robot_, mapping_.joints[1]).c_str(), degrees_of_radians(mapping_.reference_angle).c_str(),
                 radians_text(mapping_.reference_angle).c_str());
}

void robot_import::add_held_joints(std::vector<std::string>& lines) const {
    std::vector<std::string> held;
    for (const held_joint& h : held_joints(robot_, mapping_.joints))
        held.push_back(joint_name(robot_, h.joint) + " (" + h.where + ")");
    if (!held.empty())
        add_line(lines, "held at 0, with no key of the viewer's to turn %s: %s\n", held.size() == 1 ? "it" : "them",
                 name_list(held).c_str());
}

void robot_import::add_scale(std::vector<std::string>& lines) const {
    add_line(
        lines,
        "scale: %.6g model units to the URDF's one, so that the upper arm, %.6g long, reaches joint 2 at (40, 0, 0)\n",
        mapping_.scale, mapping_.upper_arm);
}

void robot_import::add_warnings(std::vector<std::string>& lines) const {
    const std::array<int, 3>& j = mapping_.joints;
    // The miss is warned of only when it exceeds shoulder_miss_share of the upper arm's length;
    // both lengths are in the URDF's units.
    if (mapping_.shoulder_miss > shoulder_miss_share * mapping_.upper_arm)
        add_line(lines,
                 "warning: the shoulder axis (%s) misses the base axis (%s) by %.4g in the URDF's units, %.4g in model "
                 "units: the viewer turns the base about a vertical axis through the shoulder, that far from the "
                 "robot's own\n",
                 joint_name(robot_, j[1]).c_str(), joint_name(robot_, j[0]).c_str(), mapping_.shoulder_miss,
                 mapping_.shoulder_miss * mapping_.scale);
    for (int k : j) {
        const urdf_joint& joint = entry(robot_.joints, k);
        // In the shown pose only joint 1 stands at the reference angle, and every other joint
        // stands at 0.
        double shown = k == j[1] ? mapping_.reference_angle : 0;
        // The limits and the shown angle are all in radians here; they are turned into degrees
        // only for the text.
        if (joint.limited && (shown < joint.lower || shown > joint.upper))
            add_line(lines,
                     "warning: joint %s's limits, %s to %s deg (%s to %s rad), exclude its %s deg in the shown pose: "
                     "the viewer shows the robot where it cannot go\n",
                     joint_name(robot_, k).c_str(), degrees_of_radians(joint.lower).c_str(),
                     degrees_of_radians(joint.upper).c_str(), radians_text(joint.lower).c_str(),
                     radians_text(joint.upper).c_str(), degrees_of_radians(shown).c_str());
    }
}

// With branches left out they are listed together with the links they held, and the method stops.
// Without --arm-only, the branches off the arm are only noted.
void robot_import::add_left_out_branches(std::vector<std::string>& lines) const {
    if (!left_out_.empty()) {
        std::vector<std::string> branches;
        for (int b : left_out_) branches.push_back(joint_name(robot_, b));
        std::vector<std::string> links;
        for (std::size_t l = 0; l < robot_.links.size(); ++l)
            if (mapping_.object_of_link[l] < 0) links.push_back(link_name(robot_, l));
        add_line(lines, "--arm-only leaves out %zu branch%s, through the joint%s %s: the links %s\n", branches.size(),
                 branches.size() == 1 ? "" : "es", branches.size() == 1 ? "" : "s", name_list(branches).c_str(),
                 name_list(links).c_str());
        return;
    }
    if (options_.arm_only) return;  // it left nothing out: the base holds no branch
    std::vector<std::string> branches;
    for (int b : branches_off_the_arm(robot_, mapping_.joints, mapping_.object_of_link))
        branches.push_back(joint_name(robot_, b));
    if (!branches.empty())
        add_line(lines,
                 "note: the base holds %zu branch%s that move%s by joints of %s own (%s), and turn%s with the "
                 "base: --arm-only leaves %s out\n",
                 branches.size(), branches.size() == 1 ? "" : "es", branches.size() == 1 ? "s" : "",
                 branches.size() == 1 ? "its" : "their", name_list(branches).c_str(), branches.size() == 1 ? "s" : "",
                 branches.size() == 1 ? "it" : "them");
}

void robot_import::add_links_of_objects(std::vector<std::string>& lines) const {
    for (int object = 0; object < 3; ++object) {
        std::vector<std::string> links;
        for (std::size_t l = 0; l < robot_.links.size(); ++l) {
            if (mapping_.object_of_link[l] != object) continue;
            links.push_back(link_name(robot_, l));
            // A link with no shapes of the chosen kind is still listed, marked as having none.
            if (shapes_of(l).empty()) links.back() += std::string(" (no ") + shapes_word() + " shapes)";
        }
        add_line(lines, "object %d (%s) holds the links %s\n", object, entry(object_names, object),
                 name_list(links).c_str());
    }
}

// The order of the lines is fixed: the joints, the pose, the held joints, the scale, the warnings,
// the notes on dropped shapes, the branches, and then each object's links.
std::vector<std::string> robot_import::report() const {
    std::vector<std::string> lines;
    add_joint_correspondence(lines);
    add_shown_pose(lines);
    add_held_joints(lines);
    add_scale(lines);
    add_warnings(lines);
    lines.insert(lines.end(), placed_.notes.begin(), placed_.notes.end());  // the shapes left out
    add_left_out_branches(lines);
    add_links_of_objects(lines);
    return lines;
}

// Each step runs only when the one before it is done, and objects is replaced only when every step
// succeeds. On a refusal the caller's objects are left as they were.
import_step place_urdf_robot(const urdf_options& options, std::vector<mesh_object>& objects) {
    robot_import robot(options);
    std::vector<file_read> files;
    import_step step = robot.read_and_map();
    if (step.done()) step = robot.resolve_meshes(files);
    if (step.done()) step = robot.place_shapes(files);
    if (step.done()) objects = std::move(robot.objects());
    return step;
}

}  // namespace urdf
