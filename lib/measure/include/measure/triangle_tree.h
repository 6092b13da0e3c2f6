// How far a point lies from a surface of triangles, fast: a tree of boxes over the
// triangles (split where the children's boxes cost least), searched nearest box first. The
// fit asks it how far a model's surface stands off the part's own surface, thousands of
// times per model.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "geometry/vec3.h"

namespace geometry {

class triangle_tree {
public:
    triangle_tree() = default;
    triangle_tree(const std::vector<vec3>& corners, const std::vector<std::array<int, 3>>& triangles);
    // The tree of those of another tree's triangles that keep holds (by their order as
    // given to it), in its shape: much quicker than building one anew.
    triangle_tree(const triangle_tree& all, const std::vector<char>& keep);

    // The distance from p to the nearest triangle; HUGE_VAL with no triangles. Triangles
    // farther than give_up are not looked at: a result at or above it means "no nearer".
    double distance(const vec3& p, double give_up = HUGE_VAL) const;

    // Whether the ray from origin along the unit direction meets a triangle farther than
    // skip from the origin (the origin may lie on a triangle of the surface itself).
    bool blocked(const vec3& origin, const vec3& direction, double skip) const;

    bool empty() const { return triangles_.empty(); }

private:
    struct node {
        vec3 low = vec3::Zero(), high = vec3::Zero();  // box of the triangles below
        std::uint32_t first;  // leaf: first triangle; inner: the second child (the first follows at +1)
        std::uint32_t count;  // triangles of a leaf; 0 for an inner node
    };
    struct triangle {
        std::array<vec3, 3> corners;
    };
    // A triangle while the tree is built: its centre, which orders it, its box, and where
    // it is given; in floats, which are enough to choose splits by.
    struct placed {
        std::array<float, 3> centre, low, high;
        std::uint32_t given;
    };
    std::uint32_t build(std::uint32_t first, std::uint32_t count, std::vector<placed>& order,
                        const std::vector<triangle>& given, int depth);
    // Orders order[first, first + count) so that the first of the returned count make one
    // child: by the split of least surface-area cost (0 where none parts them, or the tree
    // is deep already), or at the median of the centres along their longest extent.
    static std::uint32_t split_by_cost(std::vector<placed>& order, std::uint32_t first, std::uint32_t count, int depth);
    static std::uint32_t split_at_median(std::vector<placed>& order, std::uint32_t first, std::uint32_t count);
    // Makes node index the parent of the node after it and of node second: its box round
    // theirs, its second child second.
    void join_children(std::uint32_t index, std::uint32_t second);

    // Copies the kept part of all's node at, and those below it, in place; its index.
    std::uint32_t keep_below(const triangle_tree& all, std::uint32_t at, const std::vector<std::uint32_t>& kept_below,
                             const std::vector<char>& keep);

    std::vector<triangle> triangles_;
    std::vector<std::uint32_t> given_;  // per triangle: where it was given
    std::vector<node> nodes_;
};

}  // namespace geometry
