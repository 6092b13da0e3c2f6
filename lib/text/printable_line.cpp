// Escaping text from outside for one line of a message.
#include "text/printable_line.h"

#include <cstdio>

namespace text {

std::string printable_line(const std::string& text, std::size_t max_length) {
    std::string line;
    for (char c : text) {
        // Stops at the first line break or once max_length is reached; the check runs before each
        // append, so a final four-character escape can leave the line up to three characters
        // longer.
        if (c == '\n' || c == '\r' || line.size() >= max_length) break;
        auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f) {
            line += c;
        } else {
            char escaped[8];
            // Each byte outside printable ASCII becomes four characters, such as 0x09 written as
            // \x09.
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            line += escaped;
        }
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

}  // namespace text
