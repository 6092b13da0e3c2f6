// What a model takes of the viewer's tables: faces, edges and vertices, summed and held
// against the tables' sizes in one place.
#pragma once

#include <array>
#include <cstddef>
#include <utility>
#include <vector>

#include "model/robot_store.h"

namespace geometry {

struct table_counts {
    std::size_t faces = 0, edges = 0, vertices = 0;

    table_counts& operator+=(const table_counts& o) {
        faces += o.faces;
        edges += o.edges;
        vertices += o.vertices;
        return *this;
    }
    friend table_counts operator+(table_counts a, const table_counts& b) { return a += b; }

    // Each count beside the size of its table, in the order faces, edges, vertices.
    std::array<std::pair<std::size_t, std::size_t>, 3> used_and_capacity() const {
        return {{{faces, MAX_FACE}, {edges, MAX_EDGE}, {vertices, MAX_VERTEX}}};
    }
    bool within(const table_counts& limit) const {
        return faces <= limit.faces && edges <= limit.edges && vertices <= limit.vertices;
    }
    bool fits_tables() const { return within({MAX_FACE, MAX_EDGE, MAX_VERTEX}); }
};

constexpr std::array<const char*, 3> table_names{"faces", "edges", "vertices"};

// A closed solid's counts: its corners, its loops, and its edges, each of which lies
// between two faces.
inline table_counts counts_of(std::size_t corners, const std::vector<std::vector<int>>& loops) {
    table_counts c{loops.size(), 0, corners};
    for (const std::vector<int>& l : loops) c.edges += l.size();
    c.edges /= 2;
    return c;
}

}  // namespace geometry
