// The model file reader. Numbers are read in file order into the store's tables; indices
// are kept aside as read and turned into references only once the object's counts are
// known, so an index outside its object becomes no reference instead of a wild one.
// Then every face list and every listed face's boundary walk is followed once, exactly
// as drawing will follow them, and any reference drawing would need must be there.
#include "model/model_reader.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "model/number_reader.h"
#include "model/robot_store.h"

namespace {

// Must match the drawing code's corner buffer: a walk longer than this cannot be drawn.
constexpr int max_walk_edges = 100;

// The file's own indices, kept with the line they came from for messages.
struct face_record {
    std::int32_t edge_index;
    std::int32_t next_index;
    int line;
};

struct edge_record {
    std::array<std::int32_t, 2> vertex_index;
    std::array<std::int32_t, 2> next_index;
    std::array<std::int32_t, 2> face_index;
    int vertex_line;  // the line holding vertex0 and vertex1
    int link_line;    // the line holding next0, next1, face0 and face1
};

struct object_record {
    std::int32_t first_face;
    int first_face_line;
    int face_base, edge_base, vertex_base;  // where the object's slices begin
    std::int32_t no_f, no_e, no_v;
};

std::array<face_record, MAX_FACE> face_records;
std::array<edge_record, MAX_EDGE> edge_records;
std::array<bool, MAX_FACE> listed;

struct load_state {
    number_reader reader;
    load_error* error;
};

// Names the number being read, to build a message only when it is wrong.
struct number_role {
    int object;          // -1 for the object count
    const char* record;  // "face", "edge", "vertex", or null for a number of the object
    int index;
    const char* field;
};

[[gnu::format(printf, 3, 4)]] bool fail(load_state& state, int line, const char* format, ...) {
    state.error->line = line;
    std::va_list args;
    va_start(args, format);
    std::vsnprintf(state.error->text.data(), state.error->text.size(), format, args);
    va_end(args);
    return false;
}

// "object 1, edge 7: the vertex1 index" and the like.
void describe(const number_role& role, char (&out)[96]) {
    if (role.object < 0)
        std::snprintf(out, sizeof out, "the %s", role.field);
    else if (role.record == nullptr)
        std::snprintf(out, sizeof out, "object %d: the %s", role.object, role.field);
    else
        std::snprintf(out, sizeof out, "object %d, %s %d: the %s", role.object, role.record, role.index,
                      role.field);
}

// How a kind of number is named in messages.
struct number_kind {
    const char* expected;      // what the token should have been
    const char* out_of_range;  // what is wrong with a token that converts but does not fit
};

constexpr number_kind whole_number{"a whole number", "does not fit in a 32-bit integer"};
constexpr number_kind coordinate{"a number", "is not a finite 32-bit float"};

bool report_number(load_state& state, number_status status, const number_role& role, const number_kind& kind) {
    char what[96];
    describe(role, what);
    const number_reader& reader = state.reader;
    switch (status) {
        case number_status::end_of_file:
            return fail(state, reader.last_line, "the file ends early: %s is missing", what);
        case number_status::too_long:
            return fail(state, reader.token_line, "%s must be %s, not a token of over %d characters starting \"%.16s\"",
                        what, kind.expected, max_token_length, reader.token.data());
        case number_status::malformed:
            return fail(state, reader.token_line, "%s must be %s, not \"%s\"", what, kind.expected,
                        reader.token.data());
        case number_status::out_of_range:
        case number_status::ok:
            break;
    }
    return fail(state, reader.token_line, "%s %s %s", what, reader.token.data(), kind.out_of_range);
}

bool read_int(load_state& state, std::int32_t& value, const number_role& role) {
    number_status status = read_int32(state.reader, value);
    return status == number_status::ok || report_number(state, status, role, whole_number);
}

bool read_coordinate(load_state& state, float& value, const number_role& role) {
    number_status status = read_float(state.reader, value);
    return status == number_status::ok || report_number(state, status, role, coordinate);
}

// A count of the object's records: not negative, and the running total within capacity.
bool read_count(load_state& state, std::int32_t& count, int object, const char* what, const char* records, int base,
                int capacity) {
    char field[32];
    std::snprintf(field, sizeof field, "%s count", what);
    if (!read_int(state, count, {object, nullptr, 0, field})) return false;
    int line = state.reader.token_line;
    if (count < 0) return fail(state, line, "object %d: the %s count is %d; a count cannot be negative", object, what, count);
    if (count > capacity - base)
        return fail(state, line, "object %d: %d %s bring the total to %lld, over the %d %s the viewer holds", object, count,
                    records, static_cast<long long>(base) + count, capacity, records);
    return true;
}

template <typename T, std::size_t N>
T* resolve(std::array<T, N>& table, int base, std::int32_t count, std::int32_t index) {
    return index >= 0 && index < count ? &table[static_cast<std::size_t>(base + index)] : nullptr;
}

// "it has faces 0..4" or "it has no faces".
void range_text(std::int32_t count, const char* records, char (&out)[48]) {
    if (count > 0)
        std::snprintf(out, sizeof out, "it has %s 0..%d", records, count - 1);
    else
        std::snprintf(out, sizeof out, "it has no %s", records);
}

bool read_object(load_state& state, int i, object_record& object) {
    if (!read_int(state, object.first_face, {i, nullptr, 0, "first-face index"})) return false;
    object.first_face_line = state.reader.token_line;

    if (!read_count(state, object.no_f, i, "face", "faces", object.face_base, MAX_FACE)) return false;
    for (int j = 0; j < object.no_f; ++j) {
        face_record& record = face_records[static_cast<std::size_t>(object.face_base + j)];
        if (!read_int(state, record.edge_index, {i, "face", j, "edge index"})) return false;
        record.line = state.reader.token_line;
        if (!read_int(state, record.next_index, {i, "face", j, "next-face index"})) return false;
    }

    static constexpr std::array<const char*, 2> vertex_field{"vertex0 index", "vertex1 index"};
    static constexpr std::array<const char*, 4> link_field{"next0 index", "next1 index", "face0 index",
                                                           "face1 index"};
    if (!read_count(state, object.no_e, i, "edge", "edges", object.edge_base, MAX_EDGE)) return false;
    for (int j = 0; j < object.no_e; ++j) {
        edge_record& record = edge_records[static_cast<std::size_t>(object.edge_base + j)];
        for (std::size_t k = 0; k < 2; ++k) {
            if (!read_int(state, record.vertex_index[k], {i, "edge", j, vertex_field[k]})) return false;
            if (k == 0) record.vertex_line = state.reader.token_line;
        }
        for (std::size_t k = 0; k < 4; ++k) {
            std::int32_t& index = k < 2 ? record.next_index[k] : record.face_index[k - 2];
            if (!read_int(state, index, {i, "edge", j, link_field[k]})) return false;
            if (k == 0) record.link_line = state.reader.token_line;
        }
    }

    static constexpr std::array<const char*, 3> axis_field{"x coordinate", "y coordinate", "z coordinate"};
    if (!read_count(state, object.no_v, i, "vertex", "vertices", object.vertex_base, MAX_VERTEX)) return false;
    for (int j = 0; j < object.no_v; ++j) {
        vertex& v = vertices[static_cast<std::size_t>(object.vertex_base + j)];
        for (std::size_t k = 0; k < 3; ++k)
            if (!read_coordinate(state, v.xyz[k], {i, "vertex", j, axis_field[k]})) return false;
    }
    return true;
}

// Turns the object's indices into references; an index outside the object becomes none.
void link_object(const object_record& object) {
    for (int j = 0; j < object.no_f; ++j) {
        std::size_t slot = static_cast<std::size_t>(object.face_base + j);
        faces[slot].edge = resolve(edges, object.edge_base, object.no_e, face_records[slot].edge_index);
        faces[slot].next = resolve(faces, object.face_base, object.no_f, face_records[slot].next_index);
    }
    for (int j = 0; j < object.no_e; ++j) {
        std::size_t slot = static_cast<std::size_t>(object.edge_base + j);
        const edge_record& record = edge_records[slot];
        edge& e = edges[slot];
        e.vertex0 = resolve(vertices, object.vertex_base, object.no_v, record.vertex_index[0]);
        e.vertex1 = resolve(vertices, object.vertex_base, object.no_v, record.vertex_index[1]);
        e.next0 = resolve(edges, object.edge_base, object.no_e, record.next_index[0]);
        e.next1 = resolve(edges, object.edge_base, object.no_e, record.next_index[1]);
        e.face0 = resolve(faces, object.face_base, object.no_f, record.face_index[0]);
        e.face1 = resolve(faces, object.face_base, object.no_f, record.face_index[1]);
    }
}

// Walks face j of the object as drawing will, checking each reference the walk takes.
bool check_walk(load_state& state, int i, const object_record& object, int j) {
    std::size_t slot = static_cast<std::size_t>(object.face_base + j);
    const face* f = &faces[slot];
    const edge* start = f->edge;
    const edge* e = start;
    char range[48];
    for (int walked = 0; walked < max_walk_edges; ++walked) {
        std::size_t e_slot = static_cast<std::size_t>(e - edges.data());
        int e_index = static_cast<int>(e_slot) - object.edge_base;
        const edge_record& record = edge_records[e_slot];
        std::size_t side = e->face1 == f ? 1 : 0;
        if ((side == 1 ? e->vertex1 : e->vertex0) == nullptr) {
            range_text(object.no_v, "vertices", range);
            return fail(state, record.vertex_line,
                        "object %d, edge %d: the vertex%zu index %d names no vertex of this object (%s), "
                        "and face %d's boundary walk takes it",
                        i, e_index, side, record.vertex_index[side], range, j);
        }
        const edge* next = side == 1 ? e->next1 : e->next0;
        if (next == nullptr) {
            range_text(object.no_e, "edges", range);
            return fail(state, record.link_line,
                        "object %d, edge %d: the next%zu index %d names no edge of this object (%s), "
                        "and face %d's boundary walk takes it",
                        i, e_index, side, record.next_index[side], range, j);
        }
        if (next == start) return true;
        e = next;
    }
    return fail(state, face_records[slot].line,
                "object %d, face %d: the boundary walk from edge %d does not come back to it within %d edges", i, j,
                face_records[slot].edge_index, max_walk_edges);
}

// Follows the object's face list as drawing will: every listed face needs its edge and a
// next face that is either none or another face of the object, and no face twice.
bool check_object(load_state& state, int i, const object_record& object) {
    char range[48];
    face* f = objects[static_cast<std::size_t>(i)];
    if (f == nullptr) {
        range_text(object.no_f, "faces", range);
        return fail(state, object.first_face_line, "object %d: the first-face index %d names no face of this object (%s)",
                    i, object.first_face, range);
    }
    for (int listed_count = 0; f != nullptr; ++listed_count) {
        std::size_t slot = static_cast<std::size_t>(f - faces.data());
        int j = static_cast<int>(slot) - object.face_base;
        const face_record& record = face_records[slot];
        if (listed[slot])
            return fail(state, object.first_face_line, "object %d: the face list loops back to face %d after %d face%s",
                        i, j, listed_count, listed_count == 1 ? "" : "s");
        listed[slot] = true;
        if (f->edge == nullptr) {
            range_text(object.no_e, "edges", range);
            return fail(state, record.line, "object %d, face %d: the edge index %d names no edge of this object (%s)", i,
                        j, record.edge_index, range);
        }
        if (f->next == nullptr && record.next_index != -1) {
            range_text(object.no_f, "faces", range);
            return fail(state, record.line,
                        "object %d, face %d: the next-face index %d names no face of this object (%s; -1 ends the list)",
                        i, j, record.next_index, range);
        }
        if (!check_walk(state, i, object, j)) return false;
        f = f->next;
    }
    return true;
}

bool read_and_check(load_state& state) {
    if (!read_int(state, no_object, {-1, nullptr, 0, "object count"})) return false;
    int line = state.reader.token_line;
    if (no_object < 0) return fail(state, line, "the object count is %d; a count cannot be negative", no_object);
    if (no_object > MAX_OBJECT)
        return fail(state, line, "the file has %d objects, over the %d the viewer holds", no_object, MAX_OBJECT);

    object_record object{};
    for (int i = 0; i < no_object; ++i) {
        if (!read_object(state, i, object)) return false;
        link_object(object);
        objects[static_cast<std::size_t>(i)] = resolve(faces, object.face_base, object.no_f, object.first_face);
        if (!check_object(state, i, object)) return false;
        object.face_base += object.no_f;
        object.edge_base += object.no_e;
        object.vertex_base += object.no_v;
    }
    return true;  // whatever follows the last object is not read
}

}  // namespace

bool load_model_stream(std::FILE* fp, load_error& error) {
    clear_robot_store();
    error = load_error{};
    error.opened = true;
    listed.fill(false);
    load_state state{};
    state.error = &error;
    start_number_reader(state.reader, fp);
    bool loaded = read_and_check(state);
    if (!loaded) clear_robot_store();  // drawing trusts the tables: leave none half-filled
    return loaded;
}

bool load_model(const char* filename, load_error& error) {
    std::FILE* fp = std::fopen(filename, "r");
    if (fp == nullptr) {
        clear_robot_store();
        error = load_error{};
        return false;
    }
    bool loaded = load_model_stream(fp, error);
    std::fclose(fp);
    return loaded;
}

void print_load_error(const char* filename, const load_error& error) {
    if (!error.opened)
        std::printf("cannot open %s!\n", filename);
    else
        std::printf("%s:%d: %s\n", filename, error.line, error.text.data());
}

void read_model(const char* filename) {
    load_error error;
    if (load_model(filename, error)) return;
    print_load_error(filename, error);
    std::exit(1);
}
