// Model file output from corner loops.
#include "modelfile/solid_writer.h"

#include <cstdlib>
#include <map>
#include <utility>

namespace modelfile {

namespace {

// The shortest decimal that reads back as exactly this float: "14.782", not "14.7819996".
void print_float(std::FILE* out, float value) {
    char text[32];
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value) + 0.0);  // +0.0: no "-0"
        if (std::strtof(text, nullptr) == value) break;
    }
    std::fputs(text, out);
}

struct edge_links {
    int vertex0, vertex1, next0, next1, face0, face1;
};

void write_object(std::FILE* out, const solid& s) {
    // One edge record per pair of opposite half-edges: face0 walks vertex0 -> vertex1,
    // face1 walks vertex1 -> vertex0.
    std::vector<edge_links> edges;
    std::map<std::pair<int, int>, int> edge_from;  // (vertex0, vertex1) -> edge
    std::vector<std::vector<int>> loop_edges(s.loops.size());
    for (std::size_t f = 0; f < s.loops.size(); ++f) {
        const std::vector<int>& loop = s.loops[f];
        for (std::size_t k = 0; k < loop.size(); ++k) {
            int a = loop[k], b = loop[(k + 1) % loop.size()];
            auto reverse = edge_from.find({b, a});
            int e;
            if (reverse == edge_from.end()) {
                e = static_cast<int>(edges.size());
                edges.push_back({a, b, -1, -1, static_cast<int>(f), -1});
                edge_from[{a, b}] = e;
            } else {
                e = reverse->second;
                edges[static_cast<std::size_t>(e)].face1 = static_cast<int>(f);
                edge_from.erase(reverse);  // paired: a later shell may join the same corners by an edge of its own
            }
            loop_edges[f].push_back(e);
        }
    }
    for (std::size_t f = 0; f < s.loops.size(); ++f) {
        const std::vector<int>& around = loop_edges[f];
        for (std::size_t k = 0; k < around.size(); ++k) {
            edge_links& e = edges[static_cast<std::size_t>(around[k])];
            int next = around[(k + 1) % around.size()];
            (e.face1 == static_cast<int>(f) ? e.next1 : e.next0) = next;
        }
    }

    std::fprintf(out, "0\n%zu\n", s.loops.size());
    for (std::size_t f = 0; f < s.loops.size(); ++f)
        std::fprintf(out, "%d %d\n", loop_edges[f][0], f + 1 < s.loops.size() ? static_cast<int>(f + 1) : -1);
    std::fprintf(out, "%zu\n", edges.size());
    for (const edge_links& e : edges)
        std::fprintf(out, "%d %d\n%d %d %d %d\n", e.vertex0, e.vertex1, e.next0, e.next1, e.face0, e.face1);
    std::fprintf(out, "%zu\n", s.corners.size());
    for (const std::array<float, 3>& p : s.corners) {
        for (std::size_t a = 0; a < 3; ++a) {
            print_float(out, p[a]);
            std::fputc(a < 2 ? ' ' : '\n', out);
        }
    }
}

}  // namespace

void write_solids(std::FILE* out, const std::vector<solid>& solids) {
    std::fprintf(out, "%zu\n", solids.size());
    for (const solid& s : solids) write_object(out, s);
}

}  // namespace modelfile
