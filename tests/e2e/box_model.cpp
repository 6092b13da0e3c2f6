// One edge record per pair of opposite half-edges: face0 walks vertex0 -> vertex1 and
// face1 walks vertex1 -> vertex0, so each walk yields its loop's corners in order.
#include "box_model.h"

#include <array>
#include <cstdio>

namespace {

struct edge_record {
    int vertex0, vertex1, next0, next1, face0, face1;
};

// One line of whole numbers.
void append_line(std::string& text, const std::vector<int>& values) {
    for (std::size_t i = 0; i < values.size(); ++i)
        text += std::to_string(values[i]) + (i + 1 < values.size() ? " " : "\n");
}

void append_corner(std::string& text, const vec3& p) {
    std::array<char, 96> line{};
    std::snprintf(line.data(), line.size(), "%.4f %.4f %.4f\n", p.x, p.y, p.z);
    text += line.data();
}

void append_solid(std::string& text, const solid& s) {
    std::vector<edge_record> edges;
    std::vector<std::vector<int>> loop_edges(s.loops.size());
    for (std::size_t f = 0; f < s.loops.size(); ++f) {
        const std::vector<int>& loop = s.loops[f];
        for (std::size_t k = 0; k < loop.size(); ++k) {
            int a = loop[k], b = loop[(k + 1) % loop.size()];
            int found = -1;
            for (std::size_t e = 0; e < edges.size(); ++e)
                if (edges[e].vertex0 == b && edges[e].vertex1 == a) found = static_cast<int>(e);
            if (found < 0) {
                edges.push_back({a, b, -1, -1, static_cast<int>(f), -1});
                found = static_cast<int>(edges.size()) - 1;
            } else {
                edges[static_cast<std::size_t>(found)].face1 = static_cast<int>(f);
            }
            loop_edges[f].push_back(found);
        }
    }
    for (std::size_t f = 0; f < s.loops.size(); ++f) {
        const std::vector<int>& around = loop_edges[f];
        for (std::size_t k = 0; k < around.size(); ++k) {
            edge_record& e = edges[static_cast<std::size_t>(around[k])];
            (e.face1 == static_cast<int>(f) ? e.next1 : e.next0) = around[(k + 1) % around.size()];
        }
    }

    int no_face = static_cast<int>(s.loops.size());
    append_line(text, {0, no_face});
    for (int f = 0; f < no_face; ++f)  // the faces listed in order, each starting at its first loop edge
        append_line(text, {loop_edges[static_cast<std::size_t>(f)][0], f + 1 < no_face ? f + 1 : -1});
    append_line(text, {static_cast<int>(edges.size())});
    for (const edge_record& e : edges) {
        append_line(text, {e.vertex0, e.vertex1});
        append_line(text, {e.next0, e.next1, e.face0, e.face1});
    }
    append_line(text, {static_cast<int>(s.corners.size())});
    for (const vec3& p : s.corners) append_corner(text, p);
}

}  // namespace

solid box(vec3 center, vec3 u, vec3 v, vec3 w) {
    const std::array<vec3, 3> axes{u, v, w};
    solid s;
    for (int i = 0; i < 8; ++i) {
        vec3 p = center;
        for (std::size_t k = 0; k < 3; ++k) p = p + ((i >> k & 1) != 0 ? 1.0 : -1.0) * axes[k];
        s.corners.push_back(p);
    }
    // Corner i has bit k set on the + side of axis k. Each face keeps one bit fixed and
    // goes round the other two; a loop that turns the wrong way is reversed.
    for (int k = 0; k < 3; ++k) {
        int a = 1 << ((k + 1) % 3), b = 1 << ((k + 2) % 3);
        for (int side = 0; side < 2; ++side) {
            int fixed = side << k;
            std::vector<int> loop{fixed, fixed | a, fixed | a | b, fixed | b};
            const vec3& p0 = s.corners[static_cast<std::size_t>(loop[0])];
            const vec3& p1 = s.corners[static_cast<std::size_t>(loop[1])];
            const vec3& p2 = s.corners[static_cast<std::size_t>(loop[2])];
            vec3 outward = (side == 1 ? 1.0 : -1.0) * axes[static_cast<std::size_t>(k)];
            if (dot(cross(p2 - p1, p0 - p1), outward) < 0.0) loop = {loop[3], loop[2], loop[1], loop[0]};
            s.loops.push_back(loop);
        }
    }
    return s;
}

solid box_between(vec3 low, vec3 high) {
    vec3 half = 0.5 * (high - low);
    return box(0.5 * (low + high), {half.x, 0.0, 0.0}, {0.0, half.y, 0.0}, {0.0, 0.0, half.z});
}

std::string model_text(const std::vector<solid>& objects) {
    std::string text = std::to_string(objects.size()) + "\n";
    for (const solid& s : objects) append_solid(text, s);
    return text;
}
