// The model reader: where records land in the tables, how references are linked, and the
// one-line message for every kind of file it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <vector>

#include "model/model_reader.h"
#include "model/robot_store.h"
#include "model_file.h"
#include "test_models.h"

namespace {

template <typename T>
std::ptrdiff_t slot(const T* record, const T* table) {
    return record == nullptr ? -1 : record - table;
}

// Two objects of 2 and 3 faces: the second's records must land after the first's.
// Object 1 lists face 2 then face 0, leaves face 1 out, and its lone triangle (face 2)
// has an open side written as face1 -1 and next1 -1.
const std::string two_objects = std::string(triangle).substr(2) /* drop the count */;

std::string two_object_model() {
    return "2\n" + two_objects +
           "2\n"
           "3\n"
           "0 -1\n"
           "0 -1\n"
           "3 0\n"
           "6\n"
           "0 1\n1 2 0 1\n"
           "1 2\n2 0 0 1\n"
           "2 0\n0 1 0 1\n"
           "3 4\n4 -1 2 -1\n"
           "4 5\n5 -1 2 -1\n"
           "5 3\n3 -1 2 -1\n"
           "6\n"
           "0 0 0\n10 0 0\n0 10 0\n"
           "0 0 5\n10 0 5\n0 10 5\n";
}

TEST(model_reader, second_object_lands_after_the_first_with_links_resolved) {
    ASSERT_EQ(load_model_text(two_object_model()), "");
    EXPECT_EQ(no_object, 2);
    EXPECT_EQ(slot(objects[0], faces.data()), 0);
    EXPECT_EQ(slot(objects[1], faces.data()), 2 + 2) << "object 1's first face is its face 2";
    EXPECT_EQ(objects[2], nullptr);

    // Object 1's face list: face 2 -> face 0 -> end; face 1 is left out.
    EXPECT_EQ(slot(faces[4].next, faces.data()), 2);
    EXPECT_EQ(faces[2].next, nullptr);
    EXPECT_EQ(slot(faces[4].edge, edges.data()), 3 + 3) << "a forward reference to an edge read later";

    const edge& open = edges[3 + 3];
    EXPECT_EQ(slot(open.vertex0, vertices.data()), 3 + 3);
    EXPECT_EQ(slot(open.vertex1, vertices.data()), 3 + 4);
    EXPECT_EQ(slot(open.next0, edges.data()), 3 + 4);
    EXPECT_EQ(open.next1, nullptr) << "-1 on an open side loads as no edge";
    EXPECT_EQ(slot(open.face0, faces.data()), 2 + 2);
    EXPECT_EQ(open.face1, nullptr) << "-1 on an open side loads as no face";
    EXPECT_EQ(vertices[3 + 5].xyz, (std::array<float, 3>{0.0F, 10.0F, 5.0F}));
}

struct store_copy {
    std::array<face*, MAX_OBJECT> objects;
    std::array<face, MAX_FACE> faces;
    std::array<edge, MAX_EDGE> edges;
    std::array<vertex, MAX_VERTEX> vertices;
    std::int32_t no_object;
};

store_copy copy_store() { return {objects, faces, edges, vertices, no_object}; }

bool same_store(const store_copy& a, const store_copy& b) {
    return a.no_object == b.no_object && std::memcmp(&a.objects, &b.objects, sizeof a.objects) == 0 &&
           std::memcmp(&a.faces, &b.faces, sizeof a.faces) == 0 &&
           std::memcmp(&a.edges, &b.edges, sizeof a.edges) == 0 &&
           std::memcmp(&a.vertices, &b.vertices, sizeof a.vertices) == 0;
}

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

TEST(model_reader, layout_and_spelling_of_numbers_do_not_matter) {
    ASSERT_EQ(load_model_text(two_object_model()), "");
    store_copy expected = copy_store();
    const std::string variants[] = {
        replace_all(two_object_model(), "\n", " "),             // all on one line
        replace_all(two_object_model(), "\n", "\r\n"),          // CRLF
        replace_all(two_object_model(), " ", "\t \v\f\n\n  "),  // every kind of white space
        "  \n" + two_object_model() + "trailing words are ignored 1 2 3",
        replace_all(replace_all(two_object_model(), "10 0 5", "1e1 +0 .5e1"), "0 10 0\n", "000.0 010 0.\n"),
        replace_all(two_object_model(), "3 0\n6\n", "+003 -0\n006\n"),
    };
    for (const std::string& text : variants) {
        ASSERT_EQ(load_model_text(text), "") << text;
        EXPECT_TRUE(same_store(copy_store(), expected)) << text;
    }
}

TEST(model_reader, object_counts_of_zero_and_above_three) {
    ASSERT_EQ(load_model_text("0\n"), "");
    EXPECT_EQ(no_object, 0);
    for (const face* first : objects) EXPECT_EQ(first, nullptr);

    std::string four = "4\n" + two_objects + two_objects + two_objects + two_objects;
    ASSERT_EQ(load_model_text(four), "");
    EXPECT_EQ(no_object, 4);
    EXPECT_EQ(slot(objects[3], faces.data()), 6);
    EXPECT_EQ(slot(edges[9].vertex0, vertices.data()), 9);
    EXPECT_EQ(objects[4], nullptr);
}

TEST(model_reader, references_drawing_never_follows_may_be_out_of_range) {
    const std::string loads[] = {
        with_line(triangle, 10, "2 0 -1 1"),  // face0 -1, as some authors write for an open side
        with_line(triangle, 8, "1 2 9 1"),    // face0 out of range: stored, never followed
        // A face outside the list may hold anything in range of the tables' types.
        with_line(with_line(triangle, 5, "77 -1"), 4, "0 -1"),
    };
    for (const std::string& text : loads) EXPECT_EQ(load_model_text(text), "") << text;
}

TEST(model_reader, refused_files_get_one_line_naming_the_place) {
    for (const bad_model& c : bad_models()) {
        EXPECT_EQ(load_model_text(c.text), c.message) << c.text;
        EXPECT_EQ(no_object, 0) << "a refused file leaves the store empty";
        EXPECT_EQ(objects[0], nullptr);
    }
}

// A stream that reads its text and then fails, as a disk with a bad block does, or a
// robot.dat that links to /proc/self/mem.
struct failing_source {
    std::string text;
    std::size_t at;
};

ssize_t read_then_fail(void* cookie, char* buffer, std::size_t size) {
    failing_source& source = *static_cast<failing_source*>(cookie);
    if (source.at == source.text.size()) {
        errno = EIO;
        return -1;
    }
    std::size_t n = std::min(size, source.text.size() - source.at);
    std::memcpy(buffer, source.text.data() + source.at, n);
    source.at += n;
    return static_cast<ssize_t>(n);
}

TEST(model_reader, a_failed_read_is_named_as_one_and_not_as_an_early_end) {
    struct {
        std::string text;  // read before the failure
        std::string message;
    } const cases[] = {
        {"", "robot.dat:1: cannot read the file: Input/output error"},
        {"1\n0\n2\n0 1", "robot.dat:4: cannot read the file: Input/output error"},  // inside a number
        {triangle, "robot.dat:17: cannot read the file: Input/output error"},       // after the last object
    };
    for (const auto& c : cases) {
        failing_source source{c.text, 0};
        std::FILE* fp = fopencookie(&source, "r", {read_then_fail, nullptr, nullptr, nullptr});
        ASSERT_NE(fp, nullptr);
        load_error error;
        EXPECT_FALSE(load_model_stream(fp, error)) << c.text;
        std::fclose(fp);
        EXPECT_EQ("robot.dat:" + std::to_string(error.line) + ": " + error.text.data(), c.message) << c.text;
        EXPECT_EQ(no_object, 0) << "a file that cannot be read leaves the store empty";
    }
}

TEST(model_reader, an_unopenable_file_is_reported_as_such) {
    for (const char* path : {"/nonexistent/robot.dat", "/tmp"}) {  // missing, and a folder
        load_error error;
        EXPECT_FALSE(load_model(path, error)) << path;
        EXPECT_FALSE(error.opened) << path;
    }
}

}  // namespace
