// Warnings on the geometry and topology of a loaded model. Everything here reads the
// store and the reader's record lines; nothing changes them.
#include "check/model_survey.h"

#include <algorithm>
#include <cmath>

#include "geometry/polygon_shape.h"
#include "geometry/surface.h"
#include "model/face_normal.h"
#include "model/face_walk.h"
#include "model/model_records.h"
#include "model/robot_store.h"

namespace check {

using namespace geometry;

namespace {

struct object_survey {
    int i;
    const object_record* record;
    std::vector<int> walks0, walks1;  // per edge: walks along its vertex0 and vertex1 sides
    std::vector<bool> vertex_used;
    bool in_step = true;  // every walk leaves each edge at that edge's other end
    double volume = 0;
};

int face_index(const object_survey& s, const face* f) {
    return static_cast<int>(f - faces.data()) - s.record->face_base;
}
int edge_index(const object_survey& s, const edge* e) {
    return static_cast<int>(e - edges.data()) - s.record->edge_base;
}
int vertex_index(const object_survey& s, const vertex* v) {
    return static_cast<int>(v - vertices.data()) - s.record->vertex_base;
}
const face_record& record_of(const face* f) { return face_records[static_cast<std::size_t>(f - faces.data())]; }
const edge_record& record_of(const edge* e) { return edge_records[static_cast<std::size_t>(e - edges.data())]; }

// Flatness, convexity and the normal the viewer will use, for one walked face.
void survey_shape(diagnostics& d, object_survey& s, const face* f, const corner_buffer& corners, int n) {
    int j = face_index(s, f), line = record_of(f).line;
    corner normal{};
    if (n < 3) {
        add_warning(d, line, diagnostic_kind::face,
                    "object %d, face %d: its boundary closes after %d edge%s, so it has no area and is not drawn", s.i,
                    j, n, n == 1 ? "" : "s");
        return;
    }
    if (!polygon_normal(corners, n, normal)) {
        add_warning(d, line, diagnostic_kind::face,
                    "object %d, face %d: its corners all lie on one line, so it has no area and is not drawn", s.i, j);
        return;
    }
    if (!corner_normal(corners, n, normal))
        add_warning(d, line, diagnostic_kind::face,
                    "object %d, face %d: its first three corners lie on one line; it is lit with the normal of the "
                    "whole polygon instead",
                    s.i, j);
    std::vector<vec3> polygon;
    for (int k = 0; k < n; ++k) polygon.push_back(to_vec3(corners[static_cast<std::size_t>(k)]));
    polygon_shape shape = shape_of(polygon);
    if (shape.off_plane > shape_tolerance * shape.size)
        add_warning(d, line, diagnostic_kind::face,
                    "object %d, face %d: its corners are not in one plane (one is %.3g off it, over %.3g)", s.i, j,
                    shape.off_plane, shape_tolerance * shape.size);
    if (shape.turns_back_at >= 0)
        add_warning(d, line, diagnostic_kind::face,
                    "object %d, face %d: it is not convex (its boundary turns back at corner %d)", s.i, j,
                    shape.turns_back_at);
    s.volume += fan_volume(polygon);
}

// How one listed face's walk uses its edges.
void survey_walk(diagnostics& d, object_survey& s, const face* f) {
    edge_buffer walked;
    int n = 0;
    walk_face(f, n, walked);  // the reader has made sure the walk closes
    corner_buffer corners;
    for (int k = 0; k < n; ++k) {
        const edge* e = walked[static_cast<std::size_t>(k)];
        bool side1 = e->face1 == f;
        std::size_t local = static_cast<std::size_t>(edge_index(s, e));
        ++(side1 ? s.walks1 : s.walks0)[local];
        const vertex* v = corner_of(e, f);
        corners[static_cast<std::size_t>(k)] = v->xyz;
        s.vertex_used[static_cast<std::size_t>(vertex_index(s, v))] = true;
        if (!side1 && e->face0 != f)
            add_warning(d, record_of(e).link_line, diagnostic_kind::edge,
                        "object %d, edge %d: face %d walks along it on its face0 side, but face0 is %d", s.i,
                        edge_index(s, e), face_index(s, f), record_of(e).face_index[0]);
        const vertex* other_end = side1 ? e->vertex0 : e->vertex1;
        const edge* next = walked[static_cast<std::size_t>((k + 1) % n)];
        if (other_end == nullptr || corner_of(next, f) != other_end) {
            s.in_step = false;
            add_warning(d, record_of(f).line, diagnostic_kind::face,
                        "object %d, face %d: its walk goes from edge %d to edge %d, which does not start where edge %d "
                        "ends",
                        s.i, face_index(s, f), edge_index(s, e), edge_index(s, next), edge_index(s, e));
        }
    }
    survey_shape(d, s, f, corners, n);
}

object_summary survey_object(diagnostics& d, int i) {
    const object_record& o = object_records[static_cast<std::size_t>(i)];
    object_survey s{i,
                    &o,
                    std::vector<int>(static_cast<std::size_t>(o.no_e)),
                    std::vector<int>(static_cast<std::size_t>(o.no_e)),
                    std::vector<bool>(static_cast<std::size_t>(o.no_v)),
                    true,
                    0};
    std::vector<bool> listed(static_cast<std::size_t>(o.no_f));
    object_summary summary{0, false, 0, {}, {}};
    for (const face* f = objects[static_cast<std::size_t>(i)]; f != nullptr; f = f->next) {
        listed[static_cast<std::size_t>(face_index(s, f))] = true;
        ++summary.listed_faces;
        survey_walk(d, s, f);
    }

    bool once_each_way = true;
    for (int k = 0; k < o.no_e; ++k) {
        std::size_t slot = static_cast<std::size_t>(o.edge_base + k);
        int w0 = s.walks0[static_cast<std::size_t>(k)], w1 = s.walks1[static_cast<std::size_t>(k)];
        if (w0 == 0 && w1 == 0) {
            add_warning(d, edge_records[slot].vertex_line, diagnostic_kind::edge,
                        "object %d, edge %d: no listed face's boundary walk uses it", i, k);
        } else if (w0 != 1 || w1 != 1) {
            once_each_way = false;
            add_warning(d, edge_records[slot].vertex_line, diagnostic_kind::edge,
                        "object %d, edge %d: faces walk it %d time%s from vertex0 to vertex1 and %d time%s back; on a "
                        "closed surface turned one way each edge is walked once each way",
                        i, k, w0, w0 == 1 ? "" : "s", w1, w1 == 1 ? "" : "s");
        }
        const std::array<const face*, 2> beside{edges[slot].face0, edges[slot].face1};
        for (std::size_t side = 0; side < 2; ++side) {
            const face* f = beside[side];
            if (f != nullptr && (side == 0 ? w0 : w1) == 0 && listed[static_cast<std::size_t>(face_index(s, f))])
                add_warning(d, edge_records[slot].link_line, diagnostic_kind::edge,
                            "object %d, edge %d: its face%zu is face %d, but that face's walk does not pass along it",
                            i, k, side, face_index(s, f));
        }
    }
    for (int j = 0; j < o.no_f; ++j)
        if (!listed[static_cast<std::size_t>(j)])
            add_warning(d, face_records[static_cast<std::size_t>(o.face_base + j)].line, diagnostic_kind::face,
                        "object %d, face %d: it is in no face list, so it is never drawn", i, j);
    for (int k = 0; k < o.no_v; ++k) {
        std::size_t slot = static_cast<std::size_t>(o.vertex_base + k);
        if (!s.vertex_used[static_cast<std::size_t>(k)])
            add_warning(d, vertex_lines[slot], diagnostic_kind::vertex,
                        "object %d, vertex %d: it is a corner of no listed face", i, k);
        for (int m = 0; m < k; ++m)
            if (vertices[static_cast<std::size_t>(o.vertex_base + m)].xyz == vertices[slot].xyz) {
                add_warning(d, vertex_lines[slot], diagnostic_kind::vertex,
                            "object %d, vertex %d: it is at the same place as vertex %d", i, k, m);
                break;
            }
    }

    summary.closed = summary.listed_faces > 0 && once_each_way && s.in_step;
    summary.volume = s.volume;
    std::vector<vec3> used;
    for (int k = 0; k < o.no_v; ++k) used.push_back(to_vec3(vertices[static_cast<std::size_t>(o.vertex_base + k)].xyz));
    box3 box = box_of(used);
    summary.low = box.low;
    summary.high = box.high;
    if (summary.closed && s.volume < 0)
        add_warning(d, o.first_face_line, diagnostic_kind::object,
                    "object %d: its faces point inward (volume %.6g): walk every face the other way round", i,
                    s.volume);
    return summary;
}

}  // namespace

std::vector<object_summary> survey_model(diagnostics& d) {
    if (no_object < 3)
        add_warning(d, object_count_line, diagnostic_kind::object_count,
                    "the file has %d object%s; the viewer draws objects 0, 1 and 2, and nothing where one is missing",
                    no_object, no_object == 1 ? "" : "s");
    if (no_object > 3)
        add_warning(d, object_count_line, diagnostic_kind::object_count,
                    "the file has %d objects; the viewer never draws those after object 2", no_object);
    std::vector<object_summary> summaries;
    for (int i = 0; i < no_object; ++i) summaries.push_back(survey_object(d, i));
    if (trailing_line > 0)
        add_warning(d, trailing_line, diagnostic_kind::trailing_text, "text after the last object is ignored");
    return summaries;
}

}  // namespace check
