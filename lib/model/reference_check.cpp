// The reader's check of what drawing will follow. Problems are reported and the check
// goes on where it still can (the next listed face), so the model checker can list them
// all; only a broken face list itself ends the object's check.
#include "model/reference_check.h"

#include <cstdio>

#include "model/face_walk.h"
#include "model/model_records.h"

namespace {

// Marks faces by whole-table slot, not by index within an object, once any object's face list has
// reached them. Marks stay set from one check_references call to the next, so clear_listed_faces
// must run before a fresh set of checks.
std::array<bool, MAX_FACE> listed;

// "it has faces 0..4" or "it has no faces".
void range_text(std::int32_t count, const char* records, char (&out)[48]) {
    // The last index is count - 1: a count of 5 gives "it has faces 0..4", and a count of 0 or
    // less gives "it has no faces".
    if (count > 0)
        std::snprintf(out, sizeof out, "it has %s 0..%d", records, count - 1);
    else
        std::snprintf(out, sizeof out, "it has no %s", records);
}

// Walks face j of object i as drawing will, and names the reference where it stops.
void check_walk(problem_report& report, int i, const object_record& object, int j) {
    // face_base + j is the face's slot in the shared tables; face_records is indexed by the same
    // slot.
    std::size_t slot = static_cast<std::size_t>(object.face_base + j);
    const face* f = &faces[slot];
    edge_buffer walked;
    int no_edge = 0;
    walk_stop stop = trace_face(f, no_edge, walked);
    // A walk that closes on its starting edge has nothing to report.
    if (stop.end == walk_end::closed) return;
    if (stop.end == walk_end::too_long) {
        report_problem(report, face_records[slot].line,
                       "object %d, face %d: the boundary walk from edge %d does not come back to it within %d edges", i,
                       j, face_records[slot].edge_index, max_corners);
        return;
    }
    const edge* e = stop.at;
    // The pointer difference gives the edge's table slot, and subtracting edge_base turns it into
    // the object-relative index the messages use.
    std::size_t e_slot = static_cast<std::size_t>(e - edges.data());
    int e_index = static_cast<int>(e_slot) - object.edge_base;
    const edge_record& record = edge_records[e_slot];
    // The side is 1 when this face is the edge's face1, else 0; it picks which vertex_index or
    // next_index entry the walk followed.
    std::size_t side = e->face1 == f ? 1 : 0;
    char range[48];
    if (stop.end == walk_end::missing_corner) {
        range_text(object.no_v, "vertices", range);
        report_problem(report, record.vertex_line,
                       "object %d, edge %d: the vertex%zu index %d names no vertex of this object (%s), "
                       "and face %d's boundary walk takes it",
                       i, e_index, side, record.vertex_index[side], range, j);
    } else {
        range_text(object.no_e, "edges", range);
        report_problem(report, record.link_line,
                       "object %d, edge %d: the next%zu index %d names no edge of this object (%s), "
                       "and face %d's boundary walk takes it",
                       i, e_index, side, record.next_index[side], range, j);
    }
}

}  // namespace

void clear_listed_faces() { listed.fill(false); }

void check_references(problem_report& report, int i) {
    const object_record& object = object_records[static_cast<std::size_t>(i)];
    char range[48];
    const face* f = objects[static_cast<std::size_t>(i)];
    // A null first face means the first-face index named no face, so there is no list to follow.
    if (f == nullptr) {
        range_text(object.no_f, "faces", range);
        report_problem(report, object.first_face_line,
                       "object %d: the first-face index %d names no face of this object (%s)", i, object.first_face,
                       range);
        return;
    }
    for (int listed_count = 0; f != nullptr; ++listed_count) {
        std::size_t slot = static_cast<std::size_t>(f - faces.data());
        int j = static_cast<int>(slot) - object.face_base;
        const face_record& record = face_records[slot];
        // A face seen before would make the walk cycle forever, so the check ends here. For
        // example, a list 0 → 1 → 0 stops on its third step with listed_count 2, reported as
        // "after 2 faces".
        if (listed[slot]) {
            report_problem(report, object.first_face_line,
                           "object %d: the face list loops back to face %d after %d face%s", i, j, listed_count,
                           listed_count == 1 ? "" : "s");
            return;
        }
        listed[slot] = true;
        // A face with no edge is reported, but the list is still followed through its next link.
        if (f->edge == nullptr) {
            range_text(object.no_e, "edges", range);
            report_problem(report, record.line,
                           "object %d, face %d: the edge index %d names no edge of this object (%s)", i, j,
                           record.edge_index, range);
        } else {
            check_walk(report, i, object, j);
        }
        // Only -1 ends the list. A null next with any other index means that index named no face,
        // and the rest of the list cannot be reached.
        if (f->next == nullptr && record.next_index != -1) {
            range_text(object.no_f, "faces", range);
            report_problem(report, record.line,
                           "object %d, face %d: the next-face index %d names no face of this object (%s; -1 ends the "
                           "list)",
                           i, j, record.next_index, range);
            return;
        }
        f = f->next;
    }
}
