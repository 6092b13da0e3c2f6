// Collecting and printing the checker's findings.
#include "diagnostics.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

void add_error(diagnostics& d, int line, const std::string& text) { d.found.push_back({line, true, text}); }

void add_warning(diagnostics& d, int line, const char* format, ...) {
    char text[512];
    std::va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    d.found.push_back({line, false, text});
}

int count_errors(const diagnostics& d) {
    return static_cast<int>(std::count_if(d.found.begin(), d.found.end(), [](const diagnostic& x) { return x.error; }));
}

int count_warnings(const diagnostics& d) { return static_cast<int>(d.found.size()) - count_errors(d); }

void print_diagnostics(const diagnostics& d) {
    std::vector<diagnostic> ordered = d.found;
    std::stable_sort(ordered.begin(), ordered.end(), [](const diagnostic& a, const diagnostic& b) {
        if (a.error != b.error) return a.error;
        return !a.error && a.line < b.line;
    });
    for (const diagnostic& x : ordered)
        std::printf("%s:%d: %s: %s\n", d.file.c_str(), x.line, x.error ? "error" : "warning", x.text.c_str());
}
