// printf-style text of any length.
#include "text/line_format.h"

#include <cstdarg>
#include <cstdio>

namespace text {

namespace {

std::string formatted_list(const char* format, std::va_list args) {
    std::va_list again;
    va_copy(again, args);
    int size = std::vsnprintf(nullptr, 0, format, args);
    std::string text(static_cast<std::size_t>(size > 0 ? size : 0) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, again);
    va_end(again);
    text.pop_back();
    return text;
}

}  // namespace

std::string formatted(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::string text = formatted_list(format, args);
    va_end(args);
    return text;
}

void add_line(std::vector<std::string>& lines, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::string line = formatted_list(format, args);
    va_end(args);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    lines.push_back(line);
}

}  // namespace text
