// The model reader: where records land in the tables, how references are linked, and the
// one-line message for every kind of file it refuses.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <vector>

#include "model/model_reader.h"
#include "model/robot_store.h"
#include "model_file.h"

namespace {

// One object: a triangle seen from both sides (face 0 front, face 1 back). Line numbers
// matter: the bad-file cases below replace single lines of it.
const std::string triangle =
    "1\n"          // 1  object count
    "0\n"          // 2  first face
    "2\n"          // 3  face count
    "0 1\n"        // 4  face 0: edge 0, next face 1
    "0 -1\n"       // 5  face 1: edge 0, end of list
    "3\n"          // 6  edge count
    "0 1\n"        // 7  edge 0: vertex0 vertex1
    "1 2 0 1\n"    // 8         next0 next1 face0 face1
    "1 2\n"        // 9  edge 1
    "2 0 0 1\n"    // 10
    "2 0\n"        // 11 edge 2
    "0 1 0 1\n"    // 12
    "3\n"          // 13 vertex count
    "0 0 0\n"      // 14
    "10 0 0\n"     // 15
    "0 10 0\n";    // 16

std::string with_line(const std::string& text, int line, const std::string& replacement) {
    std::istringstream in(text);
    std::string out, current;
    for (int n = 1; std::getline(in, current); ++n) out += (n == line ? replacement : current) + "\n";
    return out;
}

std::string first_lines(const std::string& text, int count) {
    std::istringstream in(text);
    std::string out, current;
    for (int n = 0; n < count && std::getline(in, current); ++n) out += current + "\n";
    return out;
}

template <typename T>
std::ptrdiff_t slot(const T* record, const T* table) {
    return record == nullptr ? -1 : record - table;
}

// Two objects of 2 and 3 faces: the second's records must land after the first's.
// Object 1 lists face 2 then face 0, leaves face 1 out, and its lone triangle (face 2)
// has an open side written as face1 -1 and next1 -1.
const std::string two_objects = triangle.substr(2) /* drop the count */;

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
    struct {
        std::string text;
        const char* message;
    } const cases[] = {
        {"", "robot.dat:1: the file ends early: the object count is missing"},
        {first_lines(triangle, 9), "robot.dat:9: the file ends early: object 0, edge 1: the next0 index is missing"},
        {"1\n0\n2\n0 1\n0 -1\n3\n0 1\n1 2", "robot.dat:8: the file ends early: object 0, edge 0: the face0 index is missing"},
        {with_line(triangle, 1, "1.5"), "robot.dat:1: the object count must be a whole number, not \"1.5\""},
        {with_line(triangle, 9, "12abc 2"), "robot.dat:9: object 0, edge 1: the vertex0 index must be a whole number, not \"12abc\""},
        {with_line(triangle, 9, "0x1 2"), "robot.dat:9: object 0, edge 1: the vertex0 index must be a whole number, not \"0x1\""},
        {with_line(triangle, 10, "2 0 0 99999999999"), "robot.dat:10: object 0, edge 1: the face1 index 99999999999 does not fit in a 32-bit integer"},
        {with_line(triangle, 10, "2 0 0 " + std::string(200, '1')), "robot.dat:10: object 0, edge 1: the face1 index must be a whole number, not a token of over 127 characters starting \"1111111111111111\""},
        {with_line(triangle, 14, "0 nan 0"), "robot.dat:14: object 0, vertex 0: the y coordinate nan is not a finite 32-bit float"},
        {with_line(triangle, 15, "1e39 0 0"), "robot.dat:15: object 0, vertex 1: the x coordinate 1e39 is not a finite 32-bit float"},
        {with_line(triangle, 16, "0 0 -inf"), "robot.dat:16: object 0, vertex 2: the z coordinate -inf is not a finite 32-bit float"},
        {with_line(triangle, 16, "0 10 abc"), "robot.dat:16: object 0, vertex 2: the z coordinate must be a number, not \"abc\""},
        {with_line(triangle, 1, "-1"), "robot.dat:1: the object count is -1; a count cannot be negative"},
        {with_line(triangle, 1, "11"), "robot.dat:1: the file has 11 objects, over the 10 the viewer holds"},
        {with_line(triangle, 3, "-2"), "robot.dat:3: object 0: the face count is -2; a count cannot be negative"},
        {with_line(triangle, 3, "51"), "robot.dat:3: object 0: 51 faces bring the total to 51, over the 50 faces the viewer holds"},
        {"2\n" + two_objects + "0\n0\n98\n", "robot.dat:19: object 1: 98 edges bring the total to 101, over the 100 edges the viewer holds"},
        {with_line(triangle, 13, "101"), "robot.dat:13: object 0: 101 vertices bring the total to 101, over the 100 vertices the viewer holds"},
        {with_line(triangle, 2, "5"), "robot.dat:2: object 0: the first-face index 5 names no face of this object (it has faces 0..1)"},
        {with_line(with_line(triangle, 3, "0"), 2, "0"), "robot.dat:2: object 0: the first-face index 0 names no face of this object (it has no faces)"},
        {with_line(triangle, 4, "3 1"), "robot.dat:4: object 0, face 0: the edge index 3 names no edge of this object (it has edges 0..2)"},
        {with_line(triangle, 4, "-1 1"), "robot.dat:4: object 0, face 0: the edge index -1 names no edge of this object (it has edges 0..2)"},
        {with_line(triangle, 5, "0 2"), "robot.dat:5: object 0, face 1: the next-face index 2 names no face of this object (it has faces 0..1; -1 ends the list)"},
        {with_line(triangle, 5, "0 -2"), "robot.dat:5: object 0, face 1: the next-face index -2 names no face of this object (it has faces 0..1; -1 ends the list)"},
        {with_line(triangle, 5, "0 0"), "robot.dat:2: object 0: the face list loops back to face 0 after 2 faces"},
        {with_line(triangle, 4, "0 0"), "robot.dat:2: object 0: the face list loops back to face 0 after 1 face"},
        {with_line(triangle, 7, "7 1"), "robot.dat:7: object 0, edge 0: the vertex0 index 7 names no vertex of this object (it has vertices 0..2), and face 0's boundary walk takes it"},
        {with_line(triangle, 11, "2 -1"), "robot.dat:11: object 0, edge 2: the vertex1 index -1 names no vertex of this object (it has vertices 0..2), and face 1's boundary walk takes it"},
        {with_line(triangle, 8, "9 2 0 1"), "robot.dat:8: object 0, edge 0: the next0 index 9 names no edge of this object (it has edges 0..2), and face 0's boundary walk takes it"},
        {with_line(triangle, 12, "2 1 0 1"), "robot.dat:4: object 0, face 0: the boundary walk from edge 0 does not come back to it within 100 edges"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(load_model_text(c.text), c.message) << c.text;
        EXPECT_EQ(no_object, 0) << "a refused file leaves the store empty";
        EXPECT_EQ(objects[0], nullptr);
    }
}

TEST(model_reader, an_unopenable_file_is_reported_as_such) {
    load_error error;
    EXPECT_FALSE(load_model("/nonexistent/robot.dat", error));
    EXPECT_FALSE(error.opened);
}

}  // namespace
