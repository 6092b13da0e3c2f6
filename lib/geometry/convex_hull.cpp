// qhull's reentrant C interface, wrapped so that nothing else sees it.
#include "geometry/convex_hull.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

extern "C" {
#include <libqhull_r/qhull_ra.h>
}

namespace geometry {

namespace {

// qhull's messages run over several lines; the first says what went wrong.
std::string first_line(char* text, std::size_t size) {
    // A null buffer is read as empty and its size ignored, so a missing message yields the
    // fallback text rather than a crash.
    std::string all(text != nullptr ? text : "", text != nullptr ? size : 0);
    // Leading spaces and newlines are skipped, so text that opens with a blank line still returns
    // its first real line.
    std::size_t start = all.find_first_not_of(" \n");
    if (start == std::string::npos) return "qhull gave no reason";
    std::size_t end = all.find('\n', start);
    return all.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

bool hull_of(const std::vector<vec3>& points, convex_hull& hull, std::string& why) {
    // The hull is cleared first, so a failed call leaves it empty rather than holding a previous
    // result.
    hull = convex_hull{};
    if (points.size() < 4) {
        why = "fewer than 4 points span no volume";
        return false;
    }
    std::vector<coordT> coordinates;
    coordinates.reserve(points.size() * 3);
    // Coordinates are packed x, y, z per point in input order, so qh_pointid later gives back the
    // index into points.
    for (const vec3& p : points) coordinates.insert(coordinates.end(), p.begin(), p.end());

    char* messages = nullptr;
    std::size_t messages_size = 0;
    // qhull writes its errors into a growing buffer. messages and messages_size are read only
    // after the stream is closed.
    std::FILE* errors = open_memstream(&messages, &messages_size);
    qhT context;
    qhT* qh = &context;
    qh_zero(qh, errors);
    // The options sit in a writable array because qh_new_qhull takes a non-const char pointer.
    char options[] = "qhull Qt";  // triangulated output; qhull merges facets it cannot tell apart
    int status =
        qh_new_qhull(qh, 3, static_cast<int>(points.size()), coordinates.data(), False, options, nullptr, errors);
    bool built = status == 0;
    if (built) {
        // Maps qhull point ids to positions in hull.corners. Input points that are not hull
        // vertices stay -1.
        std::vector<int> index_of(static_cast<std::size_t>(qh->num_points), -1);
        vertexT* vertex;
        // Each hull vertex becomes a corner, and hull.source records the input index it came from.
        FORALLvertices {
            int id = qh_pointid(qh, vertex->point);
            index_of[static_cast<std::size_t>(id)] = static_cast<int>(hull.corners.size());
            hull.corners.push_back(points[static_cast<std::size_t>(id)]);
            hull.source.push_back(id);
        }
        // Each triangle is wound so that (b-a)×(c-a) agrees with qhull's outward normal. Offsets
        // are stored negated, so a face's plane reads n·x = offset.
        facetT* facet;
        FORALLfacets {
            std::array<int, 3> t{};
            int k = 0;
            vertexT** vertexp;
            FOREACHvertex_(facet->vertices) {
                // Only the first three vertices are stored, but k counts them all, so a facet with
                // more vertices is skipped.
                if (k < 3)
                    t[static_cast<std::size_t>(k)] = index_of[static_cast<std::size_t>(qh_pointid(qh, vertex->point))];
                ++k;
            }
            if (k != 3) continue;  // with Qt every facet is a triangle
            vec3 n{facet->normal[0], facet->normal[1], facet->normal[2]};
            const vec3& a = hull.corners[static_cast<std::size_t>(t[0])];
            const vec3& b = hull.corners[static_cast<std::size_t>(t[1])];
            const vec3& c = hull.corners[static_cast<std::size_t>(t[2])];
            if ((b - a).cross(c - a).dot(n) < 0) std::swap(t[1], t[2]);
            hull.triangles.push_back(t);
            hull.normals.push_back(n);
            hull.offsets.push_back(-facet->offset);  // qhull's planes are n.x + offset = 0
        }
    }
    // Cleanup runs on failure too. qh_freeqhull without qh_ALL leaves short-memory blocks, which
    // qh_memfreeshort then releases.
    qh_freeqhull(qh, !qh_ALL);
    int still_long = 0, total_long = 0;
    qh_memfreeshort(qh, &still_long, &total_long);
    std::fclose(errors);
    if (!built) why = first_line(messages, messages_size);
    std::free(messages);
    // A closed triangulated surface needs at least 4 triangles, as in a tetrahedron, so fewer is
    // reported as no volume.
    if (built && hull.triangles.size() < 4) {
        why = "the hull has no volume";
        built = false;
    }
    return built;
}

// Returns the squared distance. The checks run through the vertex regions, then the edge regions,
// then the interior.
double squared_distance_to_triangle(const vec3& p, const vec3& a, const vec3& b, const vec3& c) {
    // The closest point by regions (Ericson, Real-Time Collision Detection, 5.1.5).
    vec3 ab = b - a, ac = c - a, ap = p - a;
    double d1 = ab.dot(ap), d2 = ac.dot(ap);
    if (d1 <= 0 && d2 <= 0) return ap.dot(ap);
    vec3 bp = p - b;
    double d3 = ab.dot(bp), d4 = ac.dot(bp);
    if (d3 >= 0 && d4 <= d3) return bp.dot(bp);
    double vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return (p - (a + (d1 / (d1 - d3)) * ab)).squaredNorm();
    vec3 cp = p - c;
    double d5 = ab.dot(cp), d6 = ac.dot(cp);
    if (d6 >= 0 && d5 <= d6) return cp.dot(cp);
    double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return (p - (a + (d2 / (d2 - d6)) * ac)).squaredNorm();
    double va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
        return (p - (b + ((d4 - d3) / ((d4 - d3) + (d5 - d6))) * (c - b))).squaredNorm();
    // vb and vc divided by the total are the barycentric weights of b and c. For example,
    // p=(0.25,0.25,1) with a=0, b=x̂, c=ŷ gives va=0.5, vb=vc=0.25, a closest point of
    // (0.25,0.25,0) and a result of 1.
    double denominator = 1 / (va + vb + vc);
    return (p - (a + (vb * denominator) * ab + (vc * denominator) * ac)).squaredNorm();
}

double distance_to_triangle(const vec3& p, const vec3& a, const vec3& b, const vec3& c) {
    return std::sqrt(squared_distance_to_triangle(p, a, b, c));
}

// Returns 0 for points inside or on the hull, and for an empty hull.
double distance_outside(const convex_hull& hull, const vec3& p) {
    // Outside a convex body, the nearest surface point lies on a face whose plane p is
    // outside of; inside all planes, p is in the body.
    double nearest = HUGE_VAL;
    bool outside = false;
    for (std::size_t f = 0; f < hull.triangles.size(); ++f) {
        // A positive n·p − offset means p lies on the outer side of this face's plane.
        if (hull.normals[f].dot(p) - hull.offsets[f] <= 0) continue;
        outside = true;
        const std::array<int, 3>& t = hull.triangles[f];
        nearest = std::min(nearest, distance_to_triangle(p, hull.corners[static_cast<std::size_t>(t[0])],
                                                         hull.corners[static_cast<std::size_t>(t[1])],
                                                         hull.corners[static_cast<std::size_t>(t[2])]));
    }
    return outside ? nearest : 0;
}

}  // namespace geometry
