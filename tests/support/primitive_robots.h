// Robots of boxes, cylinders and spheres, as URDF describes them, placed straight into
// the import's objects: random arms for the tests of the sharing of the tables, and arms
// from bytes for the fit's fuzz target.
#pragma once

#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "mesh/mesh_placement.h"

using geometry::vec3;
using mesh::mesh_object;

struct primitive_shape {
    int object;                // 0 base, 1 link 1, 2 link 2
    int kind;                  // 0 box, 1 cylinder, 2 sphere
    vec3 size = vec3::Zero();  // box: its sizes; cylinder: radius, length; sphere: radius
    vec3 at = vec3::Zero();    // its centre
    vec3 rpy = vec3::Zero();   // its turn, roll pitch yaw in radians, as URDF's origin
};

// The objects (three, some maybe empty) with each shape a group of its own. Shapes that
// enclose no volume are left out, as the URDF import leaves them.
std::vector<mesh_object> objects_of(const std::vector<primitive_shape>& shapes);

// An arm of one to three shapes an object, shaped and placed as a robot's base, upper arm
// and forearm are: the base about the z axis below the origin, link 1 along x to 40,
// link 2 along x from 40.
std::vector<primitive_shape> random_arm(std::mt19937& random);

// A run of the arms one generator seeded with seed draws in turn, from arm first on: a long
// run is split into blocks, each a test of its own, that between them draw the very arms
// the whole run would.
struct random_arm_block {
    std::uint32_t seed;
    int first;
    int count;
    std::vector<std::vector<primitive_shape>> arms() const;
    std::string name() const;  // "seed_40_arms_10_to_19", as a test's name may be
};

// How GoogleTest shows a block beside a test's name: "seed 40, arms 10 to 19".
void PrintTo(const random_arm_block& block, std::ostream* out);

// Arms 0 to arms - 1 of seed's run, in blocks of per_block (the last maybe fewer).
std::vector<random_arm_block> random_arm_blocks(std::uint32_t seed, int arms, int per_block);
