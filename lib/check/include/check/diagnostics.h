// The checker's findings: errors (what makes the viewer refuse a file, straight from the
// reader) and warnings (what loads but will not look or behave as its author meant),
// printed compiler style, in line order.
#pragma once

#include <string>
#include <vector>

namespace check {

// What a finding is about, so that a caller can tell findings apart without reading
// their words.
enum class diagnostic_kind {
    refusal,        // the reader's error: the viewer refuses the file
    face,           // a face the viewer draws wrongly or not at all
    edge,           // an edge record no face walk uses as written
    vertex,         // a vertex no face uses, or two at one place
    object,         // an object that is not one closed surface
    object_count,   // objects the viewer never draws, or one it misses
    trailing_text,  // text after the last object
};

struct diagnostic {
    int line;
    bool error;
    diagnostic_kind kind;
    std::string text;
};

struct diagnostics {
    std::string file;
    std::vector<diagnostic> found;
};

void add_error(diagnostics& d, int line, const std::string& text);
[[gnu::format(printf, 4, 5)]] void add_warning(diagnostics& d, int line, diagnostic_kind kind, const char* format, ...);
int count_errors(const diagnostics& d);
int count_warnings(const diagnostics& d);

// Loads file with the viewer's reader into the store, gathering every error in d. False
// if the viewer would refuse it, or if it cannot be opened: cannot_open then holds the
// system's reason.
bool load_model_file(const char* file, diagnostics& d, std::string& cannot_open);

// Errors first, in the order the reader found them (the first is the viewer's message),
// then warnings by line.
void print_diagnostics(const diagnostics& d);

}  // namespace check
