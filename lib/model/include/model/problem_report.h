// How the reader reports what is wrong with a model file: the first problem is kept for
// the viewer's one-line message; every problem also goes to an optional sink, so the
// model checker can list them all from the very same code.
#pragma once

#include <array>
#include <cstdarg>

constexpr int max_message_length = 255;

struct load_error {
    bool opened;  // false: the file could not be opened at all
    int line;     // line of the offending number (or of the end of an early-ending file, or of a failed read)
    std::array<char, max_message_length + 1> text;  // what is wrong, in the author's terms
};

using problem_sink = void (*)(void* context, int line, const char* text);

struct problem_report {
    load_error* first;
    int count;
    problem_sink sink;  // may be null
    void* context;
};

[[gnu::format(printf, 3, 4)]] void report_problem(problem_report& report, int line, const char* format, ...);
[[gnu::format(printf, 3, 0)]] void report_problem_v(problem_report& report, int line, const char* format,
                                                    std::va_list args);
