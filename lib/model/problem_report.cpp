// Formats and routes the reader's problem reports.
#include "model/problem_report.h"

#include <cstdarg>
#include <cstdio>

void report_problem(problem_report& report, int line, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    report_problem_v(report, line, format, args);
    va_end(args);
}

void report_problem_v(problem_report& report, int line, const char* format, std::va_list args) {
    std::array<char, max_message_length + 1> text{};
    std::vsnprintf(text.data(), text.size(), format, args);
    // Every report goes to the sink when one is set, but only the first report's line and text are
    // kept in first; count goes up on each report, and vsnprintf cuts text longer than
    // max_message_length.
    if (report.count++ == 0) {
        report.first->line = line;
        report.first->text = text;
    }
    if (report.sink != nullptr) report.sink(report.context, line, text.data());
}
