// Placing parts and checking the floats they become.
#include "mesh/mesh_placement.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>

#include "geometry/surface_reduction.h"
#include "text/line_format.h"

namespace mesh {

using namespace geometry;

namespace {

std::string corner_text(std::size_t index, const std::array<float, 3>& c) {
    return text::formatted("corner %zu (%g, %g, %g)", index, double{c[0]}, double{c[1]}, double{c[2]});
}

}  // namespace

// Appends the part to object with its corners mapped and rounded to 32-bit floats, and its
// triangle indices moved past the corners object already held. A triangle whose distinct corners
// round onto one point is refused or left out, as slivers says. On false, why names the corner at
// fault, and the corners placed before it stay in object.
bool place_part(const mesh_part& part, const affine_map& map, const std::string& placement, sliver_rule slivers,
                mesh_object& object, std::string& why) {
    // The part's triangles index its own corners; adding first points them at the same corners in
    // object.
    std::size_t first = object.corners.size();
    object.reduced = object.reduced || part.reduced;
    object.source_triangles += static_cast<double>(part.file_triangles);
    for (std::size_t k = 0; k < part.corners.size(); ++k) {
        const std::array<float, 3>& c = part.corners[k];
        if (!std::isfinite(c[0]) || !std::isfinite(c[1]) || !std::isfinite(c[2])) {
            why = corner_text(k, c) + " is not a finite number";
            return false;
        }
        vec3 p = map * to_vec3(c);
        for (double& x : p) {
            // Written as a negated comparison so that a NaN from the map fails it too, not only a
            // value past FLT_MAX.
            if (!(std::abs(x) <= FLT_MAX)) {
                why = corner_text(k, c) + (placement.empty() ? "" : " " + placement) +
                      " lies beyond the range of 32-bit floats";
                return false;
            }
            // The point keeps doubles but holds float values, so the comparison below sees what
            // float storage would.
            x = static_cast<float>(x);
        }
        object.corners.push_back(p);
    }
    for (const std::array<std::uint32_t, 3>& tri : part.triangles) {
        bool collapsed = false;
        for (std::size_t k = 0; k < 3 && !collapsed; ++k) {
            std::uint32_t a = tri[k], b = tri[(k + 1) % 3];
            // Only corners that differed in the file count: a triangle already degenerate there is
            // kept. For instance, x of 0.1 and 0.2 moved by 1e8 both round to 100000000, where
            // floats are 8 apart.
            collapsed = part.corners[a] != part.corners[b] && object.corners[first + a] == object.corners[first + b];
            if (collapsed && slivers == sliver_rule::refuse) {
                why = (placement.empty() ? std::string("placed") : placement) +
                      ", 32-bit floats can no longer tell its corners apart (" + corner_text(a, part.corners[a]) +
                      " and " + corner_text(b, part.corners[b]) +
                      " fall on one point): place it nearer the origin, or at a larger scale";
                return false;
            }
        }
        // A left-out triangle is only counted; later triangles keep their order.
        if (collapsed) {
            ++object.slivers;
            continue;
        }
        object.triangles.push_back(
            {static_cast<int>(first + tri[0]), static_cast<int>(first + tri[1]), static_cast<int>(first + tri[2])});
    }
    return true;
}

// placed keeps the new total even when it passes the cap.
bool count_corners(std::uint64_t& placed, std::size_t more, std::string& why) {
    placed += more;
    if (placed <= max_import_corners) return true;
    why = too_many_corners_text();
    return false;
}

namespace {

// Where the object's groups end, the last one included, with neighbouring groups joined
// where there are more than most_fitted_groups, each joined group about as large as the
// next.
std::vector<std::size_t> joined_group_ends(const mesh_object& object) {
    // No ends means one group of all triangles; a last group left open is closed at total.
    std::size_t total = object.triangles.size();
    std::vector<std::size_t> ends = object.group_ends;
    if (ends.empty() || ends.back() < total) ends.push_back(total);
    if (ends.size() <= most_fitted_groups) return ends;
    std::vector<std::size_t> joined;
    // An end is kept once it reaches the next of most_fitted_groups equal shares of total, and the
    // last always is. Were most_fitted_groups 2, ends 10, 40, 60, 100 of 100 triangles would
    // become 60, 100.
    for (std::size_t end : ends)
        if (end * most_fitted_groups >= (joined.size() + 1) * total || end == total) joined.push_back(end);
    return joined;
}

}  // namespace

// At or below reduce_above only the group ends change, and only if joining shortened them. Above
// it, each joined group is copied into a mesh of its own, reduced apart from the rest and
// appended.
void reduce_for_fitting(mesh_object& object) {
    std::size_t total = object.triangles.size();
    std::vector<std::size_t> ends = joined_group_ends(object);
    if (total <= reduce_above) {
        if (ends.size() < object.group_ends.size()) object.group_ends = ends;
        return;
    }
    // Each group keeps at least min_group_triangles, so that a small link keeps a shape.
    constexpr std::size_t min_group_triangles = 1000;
    std::vector<vec3> corners;
    std::vector<std::array<int, 3>> triangles;
    std::vector<std::size_t> group_ends;
    // Shared by every group and reset from used after each, so that each group costs only its own
    // corners; a corner two groups share is copied into both.
    std::vector<std::int64_t> new_index(object.corners.size(), -1);
    std::size_t begin = 0;
    for (std::size_t end : ends) {
        float_mesh group;
        std::vector<std::size_t> used;  // corners taken into this group, to reset after
        for (std::size_t t = begin; t < end; ++t) {
            std::array<std::uint32_t, 3> tri{};
            for (std::size_t k = 0; k < 3; ++k) {
                auto c = static_cast<std::size_t>(object.triangles[t][k]);
                if (new_index[c] < 0) {
                    new_index[c] = static_cast<std::int64_t>(group.corners.size());
                    used.push_back(c);
                    const vec3& p = object.corners[c];
                    group.corners.push_back(to_floats(p));
                }
                tri[k] = static_cast<std::uint32_t>(new_index[c]);
            }
            group.triangles.push_back(tri);
        }
        for (std::size_t c : used) new_index[c] = -1;
        double cell = 0;
        // A group gets reduced_triangles in proportion to its triangles: a quarter of them earns a
        // quarter, but never fewer than min_group_triangles.
        std::size_t share = std::max(min_group_triangles, reduced_triangles * (end - begin) / total);
        float_mesh reduced = reduce_surface(group, share, cell);
        auto first = static_cast<int>(corners.size());
        for (const auto& c : reduced.corners) corners.push_back(to_vec3(c));
        for (const auto& t : reduced.triangles)
            triangles.push_back(
                {first + static_cast<int>(t[0]), first + static_cast<int>(t[1]), first + static_cast<int>(t[2])});
        // An end is added only if this group added triangles, so a group reduced to nothing leaves
        // no empty group and the ends keep rising.
        if (group_ends.empty() ? !triangles.empty() : triangles.size() > group_ends.back())
            group_ends.push_back(triangles.size());
        begin = end;
    }
    object.corners = std::move(corners);
    object.triangles = std::move(triangles);
    // A single group is kept as no ends.
    object.group_ends = ends.size() > 1 ? std::move(group_ends) : std::vector<std::size_t>{};
    object.reduced = true;
}

std::string slivers_text(std::size_t dropped, std::uint64_t of) {
    return std::to_string(dropped) + " of its " + std::to_string(of) + " triangle" + (of == 1 ? "" : "s") +
           (dropped == 1 ? " is a sliver" : " are slivers") +
           " whose corners fall on one point in 32-bit floats, and say nothing of its shape: left out";
}

// Closes the group at the current triangle count, unless no triangle came since the last end, so
// two ends are never equal.
void end_group(mesh_object& object) {
    std::size_t last = object.group_ends.empty() ? 0 : object.group_ends.back();
    if (object.triangles.size() > last) object.group_ends.push_back(object.triangles.size());
}

}  // namespace mesh
