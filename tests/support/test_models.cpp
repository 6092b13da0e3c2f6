// Model texts shared by the reader's and the model tool's tests.
#include "test_models.h"

#include <sstream>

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

std::vector<bad_model> bad_models() {
    const std::string two_objects = std::string(triangle).substr(2);  // the triangle without its object count
    return {
        {"", "robot.dat:1: the file ends early: the object count is missing"},
        {first_lines(triangle, 9), "robot.dat:9: the file ends early: object 0, edge 1: the next0 index is missing"},
        {"1\n0\n2\n0 1\n0 -1\n3\n0 1\n1 2",
         "robot.dat:8: the file ends early: object 0, edge 0: the face0 index is missing"},
        {with_line(triangle, 1, "1.5"), "robot.dat:1: the object count must be a whole number, not \"1.5\""},
        {with_line(triangle, 9, "12abc 2"),
         "robot.dat:9: object 0, edge 1: the vertex0 index must be a whole number, not \"12abc\""},
        {with_line(triangle, 9, "0x1 2"),
         "robot.dat:9: object 0, edge 1: the vertex0 index must be a whole number, not \"0x1\""},
        {with_line(triangle, 10, "2 0 0 99999999999"),
         "robot.dat:10: object 0, edge 1: the face1 index 99999999999 does not fit in a 32-bit integer"},
        {with_line(triangle, 10, "2 0 0 " + std::string(200, '1')),
         "robot.dat:10: object 0, edge 1: the face1 index must be a whole number, not a token of over 127 characters "
         "starting \"1111111111111111\""},
        {with_line(triangle, 9, "\x1b[31mRED 2"),
         "robot.dat:9: object 0, edge 1: the vertex0 index must be a whole number, not \"\\x1b[31mRED\""},
        {with_line(triangle, 9, std::string("7\0", 2) + " 2"),
         "robot.dat:9: object 0, edge 1: the vertex0 index must be a whole number, not \"7\\x00\""},
        {with_line(triangle, 14, "0 nan 0"),
         "robot.dat:14: object 0, vertex 0: the y coordinate nan is not a finite 32-bit float"},
        {with_line(triangle, 15, "1e39 0 0"),
         "robot.dat:15: object 0, vertex 1: the x coordinate 1e39 is not a finite 32-bit float"},
        {with_line(triangle, 16, "0 0 -inf"),
         "robot.dat:16: object 0, vertex 2: the z coordinate -inf is not a finite 32-bit float"},
        {with_line(triangle, 16, "0 10 abc"),
         "robot.dat:16: object 0, vertex 2: the z coordinate must be a number, not \"abc\""},
        {with_line(triangle, 1, "-1"), "robot.dat:1: the object count is -1; a count cannot be negative"},
        {with_line(triangle, 1, "11"), "robot.dat:1: the file has 11 objects, over the 10 the viewer holds"},
        {with_line(triangle, 3, "-2"), "robot.dat:3: object 0: the face count is -2; a count cannot be negative"},
        {with_line(triangle, 3, "51"),
         "robot.dat:3: object 0: 51 faces bring the total to 51, over the 50 faces the viewer holds"},
        {"2\n" + two_objects + "0\n0\n98\n",
         "robot.dat:19: object 1: 98 edges bring the total to 101, over the 100 edges the viewer holds"},
        {with_line(triangle, 13, "101"),
         "robot.dat:13: object 0: 101 vertices bring the total to 101, over the 100 vertices the viewer holds"},
        {with_line(triangle, 2, "5"),
         "robot.dat:2: object 0: the first-face index 5 names no face of this object (it has faces 0..1)"},
        {with_line(with_line(triangle, 3, "0"), 2, "0"),
         "robot.dat:2: object 0: the first-face index 0 names no face of this object (it has no faces)"},
        {with_line(triangle, 4, "3 1"),
         "robot.dat:4: object 0, face 0: the edge index 3 names no edge of this object (it has edges 0..2)"},
        {with_line(triangle, 4, "-1 1"),
         "robot.dat:4: object 0, face 0: the edge index -1 names no edge of this object (it has edges 0..2)"},
        {with_line(triangle, 5, "0 2"),
         "robot.dat:5: object 0, face 1: the next-face index 2 names no face of this object (it has faces 0..1; -1 "
         "ends the list)"},
        {with_line(triangle, 5, "0 -2"),
         "robot.dat:5: object 0, face 1: the next-face index -2 names no face of this object (it has faces 0..1; -1 "
         "ends the list)"},
        {with_line(triangle, 5, "0 0"), "robot.dat:2: object 0: the face list loops back to face 0 after 2 faces"},
        {with_line(triangle, 4, "0 0"), "robot.dat:2: object 0: the face list loops back to face 0 after 1 face"},
        {with_line(triangle, 7, "7 1"),
         "robot.dat:7: object 0, edge 0: the vertex0 index 7 names no vertex of this object (it has vertices 0..2), "
         "and face 0's boundary walk takes it"},
        {with_line(triangle, 11, "2 -1"),
         "robot.dat:11: object 0, edge 2: the vertex1 index -1 names no vertex of this object (it has vertices 0..2), "
         "and face 1's boundary walk takes it"},
        {with_line(triangle, 8, "9 2 0 1"),
         "robot.dat:8: object 0, edge 0: the next0 index 9 names no edge of this object (it has edges 0..2), and face "
         "0's boundary walk takes it"},
        {with_line(triangle, 12, "2 1 0 1"),
         "robot.dat:4: object 0, face 0: the boundary walk from edge 0 does not come back to it within 100 edges"},
    };
}
