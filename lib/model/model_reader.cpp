// The model file reader. Numbers are read in file order into the store's tables; indices
// are kept aside as read and turned into references only once the object's counts are
// known, so an index outside its object becomes no reference instead of a wild one.
// Then every face list and listed face's boundary walk is followed once, exactly as
// drawing will follow them, and any reference drawing would need must be there.
#include "model/model_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "model/model_records.h"
#include "model/number_reader.h"
#include "model/reference_check.h"
#include "model/robot_store.h"

std::array<object_record, MAX_OBJECT> object_records;
std::array<face_record, MAX_FACE> face_records;
std::array<edge_record, MAX_EDGE> edge_records;
std::array<int, MAX_VERTEX> vertex_lines;
int object_count_line = 0;
int trailing_line = 0;

namespace {

struct load_state {
    number_reader reader;
    problem_report report;
};

// Names the number being read, to build a message only when it is wrong.
struct number_role {
    int object;          // -1 for the object count
    const char* record;  // "face", "edge", "vertex", or null for a number of the object
    int index;
    const char* field;
};

// Reports a problem that stops the reading: the numbers after it cannot be placed.
[[gnu::format(printf, 3, 4)]] bool fail(load_state& state, int line, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    report_problem_v(state.report, line, format, args);
    va_end(args);
    return false;
}

// A read the system refused is no fault of the file's text, and nothing after it is known.
bool fail_to_read(load_state& state) {
    return fail(state, state.reader.line, "cannot read the file: %s", std::strerror(state.reader.read_errno));
}

// "object 1, edge 7: the vertex1 index" and the like.
void describe(const number_role& role, char (&out)[96]) {
    if (role.object < 0)
        std::snprintf(out, sizeof out, "the %s", role.field);
    else if (role.record == nullptr)
        std::snprintf(out, sizeof out, "object %d: the %s", role.object, role.field);
    else
        std::snprintf(out, sizeof out, "object %d, %s %d: the %s", role.object, role.record, role.index, role.field);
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
    constexpr int shown_of_long_token = 16;
    char token[4 * max_token_length + 1];  // room for every byte shown as \xNN
    printable_token(reader, status == number_status::too_long ? shown_of_long_token : max_token_length, token,
                    sizeof token);
    switch (status) {
    case number_status::end_of_file:
        return fail(state, reader.last_line, "the file ends early: %s is missing", what);
    case number_status::read_error:
        return fail_to_read(state);
    case number_status::too_long:
        return fail(state, reader.token_line, "%s must be %s, not a token of over %d characters starting \"%s\"", what,
                    kind.expected, max_token_length, token);
    case number_status::malformed:
        return fail(state, reader.token_line, "%s must be %s, not \"%s\"", what, kind.expected, token);
    case number_status::out_of_range:
    case number_status::ok:
        break;
    }
    return fail(state, reader.token_line, "%s %s %s", what, token, kind.out_of_range);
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
    if (count < 0)
        return fail(state, line, "object %d: the %s count is %d; a count cannot be negative", object, what, count);
    if (count > capacity - base)
        return fail(state, line, "object %d: %d %s bring the total to %lld, over the %d %s the viewer holds", object,
                    count, records, static_cast<long long>(base) + count, capacity, records);
    return true;
}

template <typename T, std::size_t N>
T* resolve(std::array<T, N>& table, int base, std::int32_t count, std::int32_t index) {
    return index >= 0 && index < count ? &table[static_cast<std::size_t>(base + index)] : nullptr;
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
    static constexpr std::array<const char*, 4> link_field{"next0 index", "next1 index", "face0 index", "face1 index"};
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
        for (std::size_t k = 0; k < 3; ++k) {
            if (!read_coordinate(state, v.xyz[k], {i, "vertex", j, axis_field[k]})) return false;
            if (k == 0) vertex_lines[static_cast<std::size_t>(object.vertex_base + j)] = state.reader.token_line;
        }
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

bool read_and_check(load_state& state) {
    if (!read_int(state, no_object, {-1, nullptr, 0, "object count"})) return false;
    int line = object_count_line = state.reader.token_line;
    if (no_object < 0) return fail(state, line, "the object count is %d; a count cannot be negative", no_object);
    if (no_object > MAX_OBJECT)
        return fail(state, line, "the file has %d objects, over the %d the viewer holds", no_object, MAX_OBJECT);

    clear_listed_faces();
    object_record object{};
    for (int i = 0; i < no_object; ++i) {
        if (!read_object(state, i, object)) return false;
        object_records[static_cast<std::size_t>(i)] = object;
        link_object(object);
        objects[static_cast<std::size_t>(i)] = resolve(faces, object.face_base, object.no_f, object.first_face);
        check_references(state.report, i);  // reading goes on, to report later problems too
        object.face_base += object.no_f;
        object.edge_base += object.no_e;
        object.vertex_base += object.no_v;
    }
    // Whatever follows the last object is ignored; its line is kept for the model checker.
    std::int32_t ignored = 0;
    number_status trailing = read_int32(state.reader, ignored);
    if (trailing == number_status::read_error) return fail_to_read(state);
    trailing_line = trailing == number_status::end_of_file ? 0 : state.reader.token_line;
    return state.report.count == 0;
}

}  // namespace

bool load_model_stream(std::FILE* fp, load_error& error, problem_sink sink, void* context) {
    clear_robot_store();
    error = load_error{};
    error.opened = true;
    trailing_line = 0;
    load_state state{};
    state.report = {&error, 0, sink, context};
    start_number_reader(state.reader, fp);
    bool loaded = read_and_check(state);
    if (!loaded) clear_robot_store();  // drawing trusts the tables: leave none half-filled
    return loaded;
}

std::FILE* open_model_file(const char* filename) {
    // Opened without waiting and taken only if it is a regular file: a FIFO would keep
    // the reader waiting in open for ever, and a device (a link to /dev/zero) feed it for
    // ever; a folder opens on Linux but reads as nothing.
    int fd = ::open(filename, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return nullptr;
    struct stat status {};
    bool looked = ::fstat(fd, &status) == 0;
    if (!looked || !S_ISREG(status.st_mode)) {
        int error = !looked ? errno : S_ISDIR(status.st_mode) ? EISDIR : not_a_regular_file;
        ::close(fd);
        errno = error;
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* fp = ::fdopen(fd, "r");
    if (fp == nullptr) {
        int error = errno;
        ::close(fd);
        errno = error;
    }
    return fp;
}

bool load_model(const char* filename, load_error& error) {
    std::FILE* fp = open_model_file(filename);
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
