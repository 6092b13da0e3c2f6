// The checker's findings: errors (what makes the viewer refuse a file, straight from the
// reader) and warnings (what loads but will not look or behave as its author meant),
// printed compiler style, in line order.
#pragma once

#include <string>
#include <vector>

struct diagnostic {
    int line;
    bool error;
    std::string text;
};

struct diagnostics {
    std::string file;
    std::vector<diagnostic> found;
};

void add_error(diagnostics& d, int line, const std::string& text);
[[gnu::format(printf, 3, 4)]] void add_warning(diagnostics& d, int line, const char* format, ...);
int count_errors(const diagnostics& d);
int count_warnings(const diagnostics& d);

// Errors first, in the order the reader found them (the first is the viewer's message),
// then warnings by line.
void print_diagnostics(const diagnostics& d);
