// Model texts shared by the reader's and the model tool's tests: a small good model, and
// a table of bad ones with the one-line message the viewer must give for each.
#pragma once

#include <string>
#include <vector>

// One object: a triangle seen from both sides (face 0 front, face 1 back), 16 lines.
inline constexpr const char* triangle =
    "1\n"        // 1  object count
    "0\n"        // 2  first face
    "2\n"        // 3  face count
    "0 1\n"      // 4  face 0: edge 0, next face 1
    "0 -1\n"     // 5  face 1: edge 0, end of list
    "3\n"        // 6  edge count
    "0 1\n"      // 7  edge 0: vertex0 vertex1
    "1 2 0 1\n"  // 8         next0 next1 face0 face1
    "1 2\n"      // 9  edge 1
    "2 0 0 1\n"  // 10
    "2 0\n"      // 11 edge 2
    "0 1 0 1\n"  // 12
    "3\n"        // 13 vertex count
    "0 0 0\n"    // 14
    "10 0 0\n"   // 15
    "0 10 0\n";  // 16

// The text with its line number `line` (counting from 1) replaced.
std::string with_line(const std::string& text, int line, const std::string& replacement);

// The first `count` lines of the text.
std::string first_lines(const std::string& text, int count);

struct bad_model {
    std::string text;
    std::string message;  // what the viewer prints for it, as "robot.dat:LINE: ..."
};

std::vector<bad_model> bad_models();
