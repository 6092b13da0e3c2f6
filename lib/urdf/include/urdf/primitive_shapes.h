// The URDF's primitive shapes as triangle meshes in their own frames, ready to be placed
// like any mesh part: a box exactly, a cylinder and a sphere as polyhedra fine enough that
// a fit cannot tell them from the real shapes (within 0.3% of the radius).
#pragma once

#include "mesh/mesh_reader.h"
#include "urdf/urdf_robot.h"

namespace urdf {

using mesh::mesh_part;

constexpr int cylinder_sides = 64;      // off the true circle by 1 - cos(pi / 64), 0.12% of the radius
constexpr int sphere_subdivisions = 3;  // an icosahedron's faces split in four, three times: 1280 triangles

// The shape's triangles, counter-clockwise from outside, centred on its origin as URDF
// places them (a cylinder along its z). False if the shape encloses no volume (a size or
// radius that is not above 0).
bool primitive_part(const urdf_shape& shape, mesh_part& part);

}  // namespace urdf
