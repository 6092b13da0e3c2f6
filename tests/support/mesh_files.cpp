// Test meshes and their files.
#include "mesh_files.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>

namespace {

// One full turn in radians, 2 pi.
constexpr double turn = 6.283185307179586;

// Ear clipping of a simple counter-clockwise outline: triangles over its indices.
std::vector<std::array<int, 3>> ears(const std::vector<std::array<double, 2>>& p) {
    // The indices of the outline corners not yet clipped off, in outline order.
    std::vector<int> left;
    for (int i = 0; i < static_cast<int>(p.size()); ++i) left.push_back(i);
    auto at = [&](int i) { return p[static_cast<std::size_t>(i)]; };
    auto cross2 = [](std::array<double, 2> o, std::array<double, 2> a, std::array<double, 2> b) {
        return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
    };
    std::vector<std::array<int, 3>> result;
    // Each pass clips at most one ear, so n corners give n - 2 triangles when every pass finds
    // one.
    while (left.size() > 3) {
        bool clipped = false;
        for (std::size_t k = 0; k < left.size() && !clipped; ++k) {
            // b and its two neighbours among the corners still left, wrapping at both ends of the
            // list.
            int a = left[(k + left.size() - 1) % left.size()], b = left[k], c = left[(k + 1) % left.size()];
            if (cross2(at(a), at(b), at(c)) <= 0) continue;  // a reflex corner is no ear
            bool empty = true;
            // Only a corner strictly inside triangle abc spoils the ear; one lying on an edge
            // gives a zero cross product and does not count.
            for (int other : left)
                if (other != a && other != b && other != c && cross2(at(a), at(b), at(other)) > 0 &&
                    cross2(at(b), at(c), at(other)) > 0 && cross2(at(c), at(a), at(other)) > 0)
                    empty = false;
            if (!empty) continue;
            result.push_back({a, b, c});
            left.erase(left.begin() + static_cast<std::ptrdiff_t>(k));
            clipped = true;
        }
        // When no ear is found, clipping stops and only the triangles found so far are returned.
        if (!clipped) break;
    }
    if (left.size() == 3) result.push_back({left[0], left[1], left[2]});
    return result;
}

// steps + 1 points with both ends included; with from above to the arc runs clockwise, so 24 steps
// give 25 points.
std::vector<std::array<double, 2>> arc(double cx, double cy, double r, double from, double to, int steps) {
    std::vector<std::array<double, 2>> points;
    for (int k = 0; k <= steps; ++k) {
        double a = from + (to - from) * k / steps;
        points.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return points;
}

}  // namespace

std::vector<geometry::vec3> corners_as_vectors(const triangle_mesh& mesh) {
    std::vector<geometry::vec3> out;
    for (const mesh_point& c : mesh.corners) out.push_back(geometry::to_vec3(c));
    return out;
}

// Corners 0 to 3 lie at l's z and 4 to 7 at h's z, each four going round anticlockwise from above.
// Faces wind anticlockwise seen from outside: {0, 3, 2} is clockwise from above, so it faces down.
triangle_mesh box_mesh(const mesh_point& l, const mesh_point& h) {
    return {{{l[0], l[1], l[2]},
             {h[0], l[1], l[2]},
             {h[0], h[1], l[2]},
             {l[0], h[1], l[2]},
             {l[0], l[1], h[2]},
             {h[0], l[1], h[2]},
             {h[0], h[1], h[2]},
             {l[0], h[1], h[2]}},
            {{0, 3, 2},
             {0, 2, 1},
             {4, 5, 6},
             {4, 6, 7},
             {0, 1, 5},
             {0, 5, 4},
             {1, 2, 6},
             {1, 6, 5},
             {2, 3, 7},
             {2, 7, 6},
             {3, 0, 4},
             {3, 4, 7}}};
}

// Corners 0..n-1 form the bottom ring at z = 0 and n..2n-1 the top ring at height. Two triangles
// per side and a fan of n - 2 per cap give 4n - 4 faces, so 20 for n = 6.
triangle_mesh prism_mesh(int n, double radius, double height) {
    triangle_mesh t;
    for (int end = 0; end < 2; ++end)
        for (int k = 0; k < n; ++k) {
            double a = turn * k / n;
            t.corners.push_back({radius * std::cos(a), radius * std::sin(a), end * height});
        }
    for (int k = 0; k < n; ++k) {
        int next = (k + 1) % n;
        t.faces.push_back({k, next, n + next});
        t.faces.push_back({k, n + next, n + k});
    }
    for (int k = 1; k + 1 < n; ++k) {
        t.faces.push_back({0, k + 1, k});          // bottom, seen from below
        t.faces.push_back({n, n + k, n + k + 1});  // top, seen from above
    }
    return t;
}

triangle_mesh centre_fanned_prism(int n, double radius, double height) {
    triangle_mesh t = prism_mesh(n, radius, height);
    // prism_mesh pushes the 2n side faces before the caps, so resizing keeps exactly the sides.
    t.faces.resize(static_cast<std::size_t>(2 * n));  // the sides only
    // The centre corners get indices 2n and 2n + 1, and each cap becomes a fan of n triangles
    // about them.
    int bottom = static_cast<int>(t.corners.size()), top = bottom + 1;
    t.corners.push_back({0, 0, 0});
    t.corners.push_back({0, 0, height});
    for (int k = 0; k < n; ++k) {
        int next = (k + 1) % n;
        t.faces.push_back({bottom, next, k});
        t.faces.push_back({top, n + k, n + next});
    }
    return t;
}

// Each profile point is (radius, z), from bottom to top. Only the z of the two end points is used.
// With a 6-point profile and 96 segments this gives 4 rings, 2 + 4 * 96 = 386 corners and 96 + 2 *
// 96 * 3 + 96 = 768 faces.
triangle_mesh revolved(const std::vector<std::array<double, 2>>& profile, int segments) {
    // profile.front() and profile.back() are on the axis (radius 0): one corner each.
    triangle_mesh t;
    int rings = static_cast<int>(profile.size()) - 2;
    t.corners.push_back({0, 0, profile.front()[1]});
    for (int r = 0; r < rings; ++r)
        for (int k = 0; k < segments; ++k) {
            double a = turn * k / segments, radius = profile[static_cast<std::size_t>(r + 1)][0];
            t.corners.push_back(
                {radius * std::cos(a), radius * std::sin(a), profile[static_cast<std::size_t>(r + 1)][1]});
        }
    t.corners.push_back({0, 0, profile.back()[1]});
    int last = static_cast<int>(t.corners.size()) - 1;
    // Ring r starts after the bottom corner; k % segments makes k + 1 = segments wrap to the
    // ring's first corner, closing the band.
    auto ring = [&](int r, int k) { return 1 + r * segments + (k % segments); };
    // The profile runs from the bottom to the top, so faces seen from outside turn this way.
    for (int k = 0; k < segments; ++k) t.faces.push_back({0, ring(0, k + 1), ring(0, k)});
    for (int r = 0; r + 1 < rings; ++r)
        for (int k = 0; k < segments; ++k) {
            t.faces.push_back({ring(r, k), ring(r, k + 1), ring(r + 1, k + 1)});
            t.faces.push_back({ring(r, k), ring(r + 1, k + 1), ring(r + 1, k)});
        }
    for (int k = 0; k < segments; ++k) t.faces.push_back({last, ring(rings - 1, k), ring(rings - 1, k + 1)});
    return t;
}

// Corners 0..n-1 form the outline at z = 0 and n..2n-1 the same outline at thickness. The outline
// must be anticlockwise for the ears to be found and for the faces to point outward.
triangle_mesh extruded(const std::vector<std::array<double, 2>>& outline, double thickness) {
    triangle_mesh t;
    int n = static_cast<int>(outline.size());
    for (int end = 0; end < 2; ++end)
        for (const auto& p : outline) t.corners.push_back({p[0], p[1], end * thickness});
    for (const auto& e : ears(outline)) {
        // The cap triangles come out anticlockwise from above, so the bottom takes them reversed.
        t.faces.push_back({e[0], e[2], e[1]});              // bottom, seen from below
        t.faces.push_back({n + e[0], n + e[1], n + e[2]});  // top
    }
    for (int k = 0; k < n; ++k) {
        int next = (k + 1) % n;
        t.faces.push_back({k, next, n + next});
        t.faces.push_back({k, n + next, n + k});
    }
    return t;
}

triangle_mesh l_bracket() {
    // An L of plate 4 thick, legs 60 and 40, the inside corner rounded; 30 wide.
    std::vector<std::array<double, 2>> outline{{0, 0}, {60, 0}, {60, 4}};
    // The arc runs clockwise from (10, 4) to (4, 10), so it joins (60, 4) and (4, 40) by straight
    // edges. The outline has 3 + 25 + 2 = 30 corners.
    std::vector<std::array<double, 2>> inner = arc(10, 10, 6, -turn / 4, -turn / 2, 24);
    outline.insert(outline.end(), inner.begin(), inner.end());
    outline.push_back({4, 40});
    outline.push_back({0, 40});
    triangle_mesh t = extruded(outline, 30);
    return t;
}

triangle_mesh t_bracket() {
    // A T of plate 8 thick: a bar 80 long across the top of a stem 40 high, the two inside
    // corners rounded; 20 wide.
    std::vector<std::array<double, 2>> outline{{-4, 0}, {4, 0}};
    // From (4, 35) on the stem's side round to (9, 40) on the bar's underside; the left arc
    // mirrors it, from (-9, 40) down to (-4, 35).
    std::vector<std::array<double, 2>> right = arc(9, 35, 5, turn / 2, turn / 4, 16);
    outline.insert(outline.end(), right.begin(), right.end());
    outline.insert(outline.end(), {{40, 40}, {40, 48}, {-40, 48}, {-40, 40}});
    std::vector<std::array<double, 2>> left = arc(-9, 35, 5, turn / 4, 0, 16);
    outline.insert(outline.end(), left.begin(), left.end());
    return extruded(outline, 20);
}

triangle_mesh pedestal_with_turret() {
    // A round pedestal, and a box turret standing on it off its axis, sunk a little into it.
    triangle_mesh pedestal = revolved({{0, 0}, {36, 0}, {36, 10}, {30, 14}, {0, 14}}, 96);
    // The turret's bottom at z = 12 is 2 below the pedestal's flat top at 14, and its farthest
    // corner, at radius about 29.5, stays inside the flat top's radius of 30.
    triangle_mesh turret = box_mesh({-6, -14, 12}, {26, 14, 56});
    // The pedestal has 3 * 96 + 2 = 290 corners, so each turret index is moved up by 290; the mesh
    // holds two separate shells.
    int first = static_cast<int>(pedestal.corners.size());
    pedestal.corners.insert(pedestal.corners.end(), turret.corners.begin(), turret.corners.end());
    for (const auto& f : turret.faces) pedestal.faces.push_back({f[0] + first, f[1] + first, f[2] + first});
    return pedestal;
}

triangle_mesh flanged_motor() {
    // Profiles are (radius, z) pairs from the axis at the bottom to the axis at the top.
    return revolved({{0, 0}, {34, 0}, {34, 5}, {24, 5}, {24, 52}, {21, 55}, {5, 55}, {5, 70}, {0, 70}}, 96);
}

triangle_mesh flanged_cylinder() { return revolved({{0, 0}, {30, 0}, {30, 6}, {14, 6}, {14, 70}, {0, 70}}, 96); }

triangle_mesh tapered_link() {
    // From a wide end (radius 22) at x = 0 to a narrow rounded end (radius 12) at x = 120,
    // the sides tangent to both circles; 16 thick.
    std::vector<std::array<double, 2>> outline = arc(120, 0, 12, -1.4876, 1.4876, 48);
    std::vector<std::array<double, 2>> wide = arc(0, 0, 22, 1.4876, turn - 1.4876, 64);
    outline.insert(outline.end(), wide.begin(), wide.end());
    return extruded(outline, 16);
}

triangle_mesh motor_housing() {
    return revolved({{0, 0}, {28, 0}, {28, 3}, {30, 5}, {30, 55}, {28, 58}, {6, 58}, {4, 60}, {4, 90}, {0, 90}}, 120);
}

// The mesh is taken by value, so the caller's mesh stays as it was.
triangle_mesh moved(triangle_mesh mesh, const mesh_point& by) {
    for (mesh_point& c : mesh.corners)
        for (std::size_t a = 0; a < 3; ++a) c[a] += by[a];
    return mesh;
}

// Scales about the origin, so a mesh away from it also moves.
triangle_mesh scaled(triangle_mesh mesh, double factor) {
    for (mesh_point& c : mesh.corners)
        for (double& x : c) x *= factor;
    return mesh;
}

// An empty name writes no "o" line. Nine significant digits are written.
std::string as_obj(const triangle_mesh& mesh, const std::string& object_name) {
    std::ostringstream out;
    out.precision(9);
    if (!object_name.empty()) out << "o " << object_name << "\n";
    for (const mesh_point& c : mesh.corners) out << "v " << c[0] << " " << c[1] << " " << c[2] << "\n";
    // Indices are relative: -k is the k-th vertex before this line, so index i of an 8-corner mesh
    // is written -(8 - i), and texts of several meshes can be joined end to end.
    for (const auto& f : mesh.faces)
        out << "f -" << mesh.corners.size() - static_cast<std::size_t>(f[0]) << " -"
            << mesh.corners.size() - static_cast<std::size_t>(f[1]) << " -"
            << mesh.corners.size() - static_cast<std::size_t>(f[2]) << "\n";
    return out.str();
}

std::string as_stl(const triangle_mesh& mesh) {
    std::ostringstream out;
    out.precision(9);
    out << "solid part\n";
    for (const auto& f : mesh.faces) {
        // All normals are written as zero, so the winding of each facet is the only orientation
        // given.
        out << "facet normal 0 0 0\nouter loop\n";
        for (int i : f) {
            const mesh_point& c = mesh.corners[static_cast<std::size_t>(i)];
            out << "vertex " << c[0] << " " << c[1] << " " << c[2] << "\n";
        }
        out << "endloop\nendfacet\n";
    }
    out << "endsolid part\n";
    return out.str();
}

std::string as_binary_stl(const triangle_mesh& mesh) {
    // 80 header bytes of blanks, then a 32-bit facet count; each facet takes 12 floats and a
    // 16-bit attribute, 50 bytes, so a box comes to 84 + 12 * 50 = 684 bytes.
    std::string out(80, ' ');
    auto put = [&](const void* data, std::size_t size) { out.append(static_cast<const char*>(data), size); };
    auto count = static_cast<std::uint32_t>(mesh.faces.size());
    // Raw bytes are copied, so numbers go out in the host's byte order.
    put(&count, 4);
    for (const auto& f : mesh.faces) {
        const float normal[3] = {0, 0, 0};
        put(normal, sizeof normal);
        for (int i : f)
            for (double x : mesh.corners[static_cast<std::size_t>(i)]) {
                auto v = static_cast<float>(x);
                put(&v, 4);
            }
        const std::uint16_t attributes = 0;
        put(&attributes, 2);
    }
    return out;
}

std::string as_ply(const triangle_mesh& mesh) {
    std::ostringstream out;
    out.precision(9);
    // The header's counts come from the same mesh, so they match the vertex and face lines that
    // follow; face indices stay zero-based.
    out << "ply\nformat ascii 1.0\nelement vertex " << mesh.corners.size()
        << "\nproperty float x\nproperty float y\nproperty float z\nelement face " << mesh.faces.size()
        << "\nproperty list uchar int vertex_indices\nend_header\n";
    for (const mesh_point& c : mesh.corners) out << c[0] << " " << c[1] << " " << c[2] << "\n";
    for (const auto& f : mesh.faces) out << "3 " << f[0] << " " << f[1] << " " << f[2] << "\n";
    return out.str();
}
