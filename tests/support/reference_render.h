// A small reference renderer for URDF robots: the robot's own meshes, every triangle,
// posed by the robot's own joints and drawn with the viewer's camera and lights, so that
// an import can be set beside the robot it came from, by eye (the docs' gallery) or by
// pixels (the corpus tests). It shares nothing with the import but the libraries that
// read the files (urdfdom, Assimp, read as robotics tools read them: COLLADA's unit
// applies, its up axis does not) and the documented mapping, worked out here again:
// the base axis is the model's z, the shoulder's point nearest it the origin, the upper
// arm level along x in the shown pose, 40 units long.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "scene_math.h"

struct reference_robot {
    struct triangle {
        std::array<vec3, 3> corners;  // in the link's frame
    };
    struct link {
        std::string name;
        int parent = -1;           // index of the parent link; -1 for the root
        mat4 origin = identity();  // of the joint from the parent, in the parent's frame
        vec3 axis{1, 0, 0};        // of that joint, in its own frame
        bool turns = false;
        int object = 0;  // 0 base, 1 link 1, 2 link 2
        std::vector<triangle> triangles;
    };
    std::vector<link> links;           // parents first
    std::array<int, 3> joint_links{};  // the links the base, joint 1 and joint 2 move
    std::array<double, 3> sign{};      // robot angle per viewer angle, for each joint
    double shown_angle = 0;            // of joint 1's robot joint, radians, at the viewer's 0
    mat4 to_model = identity();        // root frame to model units
};

// Reads the robot, with the joints named for the base, joint 1 and joint 2 and package
// folders by name. False with why if anything cannot be read.
bool load_reference(const std::string& urdf, const std::map<std::string, std::string>& packages,
                    const std::array<std::string, 3>& joints, reference_robot& robot, std::string& why);

// Draws the robot at the viewer's pose (base, joint 1, joint 2 in degrees) into the
// current GL context, which must be width x height; returns RGB rows bottom to top.
std::vector<unsigned char> render_reference(const reference_robot& robot, const std::array<int, 3>& pose, int width,
                                            int height);

// Draws the loaded model as the viewer does, likewise.
std::vector<unsigned char> render_viewer(const std::array<int, 3>& pose, int width, int height);

// How alike two pictures are, object by object: the pixels of each object's colour in
// both over those in either (1 for the same silhouette, 0 for none in common).
std::array<double, 3> object_overlap(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b);

// Every mesh file the robot's visuals name, resolved through the package folders, once for
// each visual that names it (as an import reads them). False with why if the URDF cannot
// be read or a name has no package.
bool visual_mesh_files(const std::string& urdf, const std::map<std::string, std::string>& packages,
                       std::vector<std::string>& files, std::string& why);
