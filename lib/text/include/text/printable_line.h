// Text from outside (a library's message, a node name, a file name) made fit for one line
// of a terminal: the one place where bytes from outside are escaped for a message.
#pragma once

#include <cstddef>
#include <string>

namespace text {

// Text from outside (a library's message, a node name) fit for one line of a terminal:
// cut at its first line break and to max_length bytes, other unprintable bytes as \xNN.
std::string printable_line(const std::string& text, std::size_t max_length = 200);

}  // namespace text
