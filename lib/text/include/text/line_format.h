// Lines of a report built printf style, for code that returns its messages instead of
// printing them.
#pragma once

#include <string>
#include <vector>

namespace text {

// The text printf would print, whatever its length.
[[gnu::format(printf, 1, 2)]] std::string formatted(const char* format, ...);

// Adds a line to lines, printf style; a newline at its end is dropped, the printer's to add.
[[gnu::format(printf, 2, 3)]] void add_line(std::vector<std::string>& lines, const char* format, ...);

}  // namespace text
