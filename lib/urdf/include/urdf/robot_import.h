// A URDF robot made into the viewer's three objects, step by step: the robot read, its
// arm mapped onto the viewer's (arm_mapping.h), the mesh files resolved, and every
// link's shapes placed in the shown pose and gathered into the base, link 1 and link 2.
// Each step returns what stopped it, in words; nothing here prints.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "mesh/mesh_placement.h"
#include "urdf/arm_mapping.h"
#include "urdf/urdf_files.h"
#include "urdf/urdf_robot.h"

namespace urdf {

using mesh::mesh_object;
using mesh::mesh_part;

struct urdf_options {
    std::string path;                          // the URDF
    std::vector<std::string> joint_names;      // --joints: none, or the base, joint 1 and joint 2
    bool collision = false;                    // take the collision shapes, not the visual ones
    bool arm_only = false;                     // leave out the base's branches that move by joints of their own
    std::vector<std::string> package_folders;  // --package-path, in order
    std::map<std::string, std::string> named_packages;  // --package-path NAME=DIR
    std::map<std::string, std::string> xacro_args;      // NAME:=VALUE, for a description in xacro
};

// How a description in xacro is expanded for the import: with the given arguments, $(find)
// through the same package search as package:// meshes, $(env) from the environment.
xacro::expansion_options xacro_expansion(const urdf_options& options, mesh_files& packages);

// How a step ended: done, or the URDF could not be opened (why is the system's reason),
// or the robot is refused (why says what is wrong, naming the link where there is one).
struct import_step {
    enum class outcome {
        done,
        cannot_open,
        refused
    } how = outcome::done;
    std::string why;
    bool done() const { return how == outcome::done; }
};

// A file the import reads besides the URDF, and how a message names it.
struct file_read {
    std::string path;
    std::string what;  // "the mesh arm.stl of link fore", "a package's package.xml"
};

class robot_import {
public:
    explicit robot_import(const urdf_options& options);

    // Reads the robot (expanding xacro), chooses its three joints, maps its arm and checks that every object
    // will have shapes.
    import_step read_and_map();
    // Finds the file of every mesh the objects use; inputs gets each, the package.xml
    // files looked into on the way, and the files a xacro expansion read.
    import_step resolve_meshes(std::vector<file_read>& inputs);
    // Reads the meshes and places every shape; after it, objects() are complete. Each file
    // is read once, however many names it has; inputs gets every other file the meshes
    // brought in as they were read (a glTF's buffers, an OBJ's material library).
    import_step place_shapes(std::vector<file_read>& inputs);

    std::vector<mesh_object>& objects() { return placed_.objects; }
    // What the user learns of the mapping, line by line: the joint correspondence, the
    // shown pose, warnings, the shapes left out and which links went where.
    std::vector<std::string> report() const;

private:
    struct mesh_file {
        std::string path;
        std::string same_as;  // the name of a file read under another name, or ""
        bool read = false;
        std::vector<mesh_part> parts;
    };
    struct placed_robot {
        std::vector<mesh_object> objects{3};
        std::vector<std::string> notes;  // shapes left out
    };

    const std::vector<urdf_shape>& shapes_of(std::size_t link) const {
        return options_.collision ? robot_.links[link].collisions : robot_.links[link].visuals;
    }
    const char* shapes_word() const { return options_.collision ? "collision" : "visual"; }
    import_step refuse_link(std::size_t link, const std::string& why) const;
    void note_on_link(std::size_t link, const std::string& text);  // for report(), a shape left out

    // The steps of place_shapes(). A box, cylinder or sphere of no volume is left out with
    // a note, not refused: the rest of its link still shows.
    import_step place_primitive(std::size_t link, const urdf_shape& s, const mesh::affine_map& map,
                                const std::string& placement, mesh_object& object);
    import_step place_mesh(std::size_t link, const urdf_shape& s, const mesh::affine_map& map,
                           const std::string& placement, mesh_object& object, std::vector<file_read>& inputs);
    // Reads the file under the name the URDF gives (named: as messages name it), unless an
    // earlier shape read it already.
    import_step read_once(std::size_t link, const std::string& name, const std::string& named, mesh_file& file,
                          std::vector<file_read>& inputs);
    import_step name_objects();  // refuses an object that every shape left empty

    // The parts of report(), in its order; each adds its lines.
    void add_joint_correspondence(std::vector<std::string>& lines) const;  // which joint is which, turned by what
    void add_shown_pose(std::vector<std::string>& lines) const;            // the robot's pose at the viewer's 0,0,0
    void add_held_joints(std::vector<std::string>& lines) const;           // joints no key of the viewer's turns
    void add_scale(std::vector<std::string>& lines) const;
    void add_warnings(std::vector<std::string>& lines) const;           // a shoulder off the base axis, limits
    void add_left_out_branches(std::vector<std::string>& lines) const;  // by --arm-only, or that it could
    void add_links_of_objects(std::vector<std::string>& lines) const;   // which links went where
    bool every_object_has_shapes(std::string& why) const;

    urdf_options options_;
    mesh_files files_;
    urdf_robot robot_;
    arm_mapping mapping_;
    std::map<std::string, mesh_file> meshes_;  // by the name the URDF gives
    placed_robot placed_;
    std::vector<int> left_out_;             // joints where the branches --arm-only leaves out start
    std::vector<std::string> xacro_files_;  // the files a xacro expansion read
    std::uint64_t placed_corners_ = 0;
    double reading_left_ = mesh::import_reading_seconds;  // seconds, for all the reads together
};

// Every step at once: the robot's three objects as the import places them, each link's
// shapes a group of its own, for measuring a model against the robot's own surface.
import_step place_urdf_robot(const urdf_options& options, std::vector<mesh_object>& objects);

}  // namespace urdf
