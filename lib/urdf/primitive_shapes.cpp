// Boxes, cylinders and spheres as triangles.
#include "urdf/primitive_shapes.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace urdf {

using namespace geometry;
using namespace mesh;

namespace {

using triangle = std::array<std::uint32_t, 3>;

// Corners are kept as floats, so each double coordinate is narrowed here.
void add_corner(mesh_part& part, double x, double y, double z) {
    part.corners.push_back({static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)});
}

// The box is centred on its origin: each coordinate is plus or minus half the size on that axis,
// so size (2, 4, 6) puts corner 7 at (1, 2, 3) and corner 0 at (-1, -2, -3).
void box_part(const vec3& size, mesh_part& part) {
    for (int k = 0; k < 8; ++k)  // corner k has bit 0 for +x, bit 1 for +y, bit 2 for +z
        add_corner(part, (k & 1 ? 0.5 : -0.5) * size[0], (k & 2 ? 0.5 : -0.5) * size[1],
                   (k & 4 ? 0.5 : -0.5) * size[2]);
    // Two triangles per face, wound so that the normal points out of the box: for {0, 2, 3},
    // (corner 2 - corner 0) x (corner 3 - corner 0) = (0, 1, 0) x (1, 1, 0) = (0, 0, -1), the -z
    // side.
    part.triangles = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6},   // -z, +z
                      {0, 1, 5}, {0, 5, 4}, {2, 6, 7}, {2, 7, 3},   // -y, +y
                      {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};  // -x, +x
}

// Corners 0 to n-1 form the ring at z = -length/2 and corners n to 2n-1 the ring at +length/2,
// with corner k of one ring above corner k of the other.
void cylinder_part(double radius, double length, mesh_part& part) {
    const std::uint32_t n = cylinder_sides;
    for (int end = 0; end < 2; ++end)
        for (std::uint32_t k = 0; k < n; ++k) {
            // Corner k of each ring sits at the angle 2πk/n, so the n corners are evenly spaced
            // around the full turn.
            double a = 2 * pi * k / n;
            add_corner(part, radius * std::cos(a), radius * std::sin(a), (end - 0.5) * length);
        }
    add_corner(part, 0, 0, -0.5 * length);  // the centres of the ends, 2n and 2n + 1
    add_corner(part, 0, 0, 0.5 * length);
    // Each step adds two side triangles between corner k and the next one on both rings, plus one
    // triangle of each end cap fanned from that end's centre. That makes 4n triangles on 2n + 2
    // corners, and the modulo closes the ring: for k = n - 1, next is 0.
    for (std::uint32_t k = 0; k < n; ++k) {
        std::uint32_t next = (k + 1) % n;
        part.triangles.push_back({k, next, n + next});
        part.triangles.push_back({k, n + next, n + k});
        part.triangles.push_back({2 * n, next, k});
        part.triangles.push_back({2 * n + 1, n + k, n + next});
    }
}

void sphere_part(double radius, mesh_part& part) {
    // The twelve points (±1, ±t, 0), cycled through the axes, are the corners of a regular
    // icosahedron when t is the golden ratio.
    const double t = (1 + std::sqrt(5.0)) / 2;
    std::vector<vec3> points{{-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
                             {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
    std::vector<triangle> faces{{0, 11, 5},  {0, 5, 1},  {0, 1, 7},  {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                                {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
                                {3, 8, 9},   {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
    // The corners are pushed out to the unit sphere, so scaling by radius at the end puts every
    // corner exactly radius from the centre.
    for (vec3& p : points) p = unit(p);
    // Each level splits every triangle into four at the midpoints of its edges, so the face count
    // goes 20, 80, 320 and so on.
    for (int level = 0; level < sphere_subdivisions; ++level) {
        // The midpoints are keyed by the sorted pair of corner indices, so the two faces that
        // share an edge get one shared midpoint rather than two copies. The map starts empty at
        // each level.
        std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> middle;
        auto middle_of = [&](std::uint32_t a, std::uint32_t b) {
            auto key = std::minmax(a, b);
            auto found = middle.find(key);
            if (found != middle.end()) return found->second;
            points.push_back(unit(0.5 * (points[a] + points[b])));
            std::uint32_t index = static_cast<std::uint32_t>(points.size() - 1);
            middle.emplace(key, index);
            return index;
        };
        std::vector<triangle> finer;
        for (const triangle& f : faces) {
            std::uint32_t ab = middle_of(f[0], f[1]), bc = middle_of(f[1], f[2]), ca = middle_of(f[2], f[0]);
            // The three corner triangles and the middle one keep the parent face's winding.
            finer.insert(finer.end(), {{f[0], ab, ca}, {f[1], bc, ab}, {f[2], ca, bc}, {ab, bc, ca}});
        }
        faces = std::move(finer);
    }
    for (const vec3& p : points) add_corner(part, radius * p[0], radius * p[1], radius * p[2]);
    part.triangles = std::move(faces);
}

}  // namespace

// part is cleared first, so a refused shape leaves it empty. The negated tests also refuse a NaN
// size, since any comparison with NaN is false; meshes are not built here.
bool primitive_part(const urdf_shape& shape, mesh_part& part) {
    part = mesh_part{};
    switch (shape.shape) {
    case urdf_shape::kind::box:
        if (!(shape.size[0] > 0 && shape.size[1] > 0 && shape.size[2] > 0)) return false;
        box_part(shape.size, part);
        break;
    case urdf_shape::kind::cylinder:
        if (!(shape.radius > 0 && shape.length > 0)) return false;
        cylinder_part(shape.radius, shape.length, part);
        break;
    case urdf_shape::kind::sphere:
        if (!(shape.radius > 0)) return false;
        sphere_part(shape.radius, part);
        break;
    case urdf_shape::kind::mesh:
        return false;
    }
    // file_triangles keeps the count as it was built, before any placement changes it.
    part.file_triangles = part.triangles.size();
    return true;
}

}  // namespace urdf
