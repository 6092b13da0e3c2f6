// Mesh parts placed in model units, as objects on their way into a model file. Here the
// numbers from outside meet the model's 32-bit floats, so here they are checked: every
// corner finite and within range, and no triangle's corners run together.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "geometry/vec3.h"
#include "mesh/mesh_reader.h"

namespace mesh {

using geometry::vec3;

// x -> linear() * x + translation(): a placement, rigid or scaled. Eigen's transforms,
// like its vectors, hold nothing until given a value: affine_map::Identity() leaves every
// point where it is. A product a * b maps by b first.
using affine_map = Eigen::Affine3d;

// One model object in the making.
struct mesh_object {
    std::string name;                           // how messages name it
    std::vector<vec3> corners;                  // model units; every coordinate exactly a float
    std::vector<std::array<int, 3>> triangles;  // into corners, counter-clockwise from outside if the file is
    bool reduced = false;                       // some part's surface was reduced for fitting: never exact
    double source_triangles = 0;                // triangles in the files it came from
    // Where the object's natural parts end (a URDF link's shapes, a file's part), as
    // triangle counts; empty for one part. The fit may keep them as pieces of their own.
    std::vector<std::size_t> group_ends;
    std::size_t slivers = 0;  // triangles left out: their corners fell on one point
};

// Closes the object's current group of triangles: the parts placed since the last are one.
void end_group(mesh_object& object);

// A triangle whose corners the file tells apart but 32-bit floats, once it is placed, do
// not: an exact import keeps every triangle, so it refuses; a fit, which works from the
// corners, drops the sliver (it says nothing about the shape) and counts it.
enum class sliver_rule {
    refuse,
    drop
};

// Appends part, placed by map, to object. Refuses (false, why naming the file and the
// corner) a corner that is not finite or beyond the range of 32-bit floats, and, under
// sliver_rule::refuse, a placement (described by placement, as in "at --translate
// 1e7,0,0") under which 32-bit floats can no longer tell apart corners of a triangle that
// the file tells apart; under sliver_rule::drop such triangles are left out and counted
// in object.slivers.
bool place_part(const mesh_part& part, const affine_map& map, const std::string& placement, sliver_rule slivers,
                mesh_object& object, std::string& why);

// The fit looks for cuts between an object's groups at a cost that grows with their
// square, and needs no more of them than the tables have faces for: an object of more
// groups than this (thousands of small links) has neighbouring groups joined.
constexpr std::size_t most_fitted_groups = 60;

// A fit needs no more of a very large object's surface than its shape. An object of over
// reduce_above triangles, made of many shapes none of which was large enough for the
// reader to reduce, is reduced as the reader reduces a large part: group by group, each
// to its share of reduced_triangles. It is marked reduced, so that it is never exact. Its
// groups are first joined down to most_fitted_groups, reduced or not.
void reduce_for_fitting(mesh_object& object);

// Adds more to the corners an import has placed so far (placed, from every file and shape);
// false, with why, once they pass max_import_corners.
bool count_corners(std::uint64_t& placed, std::size_t more, std::string& why);

// "12 of its 3000 triangles collapse to slivers in 32-bit floats ...", for a note.
std::string slivers_text(std::size_t dropped, std::uint64_t of);

}  // namespace mesh
