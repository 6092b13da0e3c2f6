// Heap allocations made by the viewer's own code: while drawing 1,000 frames, while
// handling 1,000 key and button events, and while reading models beyond what the C
// library takes to open and read a file. GL's own allocations inside GL calls, and
// those of the driver's threads, are left out (see allocation_counter.h).
//   alloc_count ROWS NOTES LOG
#include <dlfcn.h>
#include <GL/gl.h>
#include <GL/glut.h>

#include <array>
#include <cstdio>
#include <string>

#include "allocation_counter.h"
#include "bench_report.h"
#include "full_model.h"
#include "gl_context.h"
#include "input/bindings.h"
#include "model/model_reader.h"
#include "model/robot_store.h"
#include "render/scene.h"

namespace {

constexpr int no_frame = 1000;
constexpr int no_event = 1000;
constexpr int no_read = 100;  // of each model
constexpr double target_count = 0;

// The floor of reading a file through stdio: open it, read it through, close it.
void read_through(const char* path) {
    std::FILE* fp = std::fopen(path, "r");
    if (fp == nullptr) return;
    while (std::getc(fp) != EOF) {
    }
    std::fclose(fp);
}

// Names whoever made the first counted allocations, for the notes.
std::string callers_text() {
    void* callers[kept_callers];
    std::size_t count = counted_callers(callers);
    std::string text;
    for (std::size_t k = 0; k < count; ++k) {
        Dl_info info{};
        const char* name = dladdr(callers[k], &info) != 0 && info.dli_sname != nullptr ? info.dli_sname : "?";
        const char* object = info.dli_fname != nullptr ? info.dli_fname : "?";
        text += std::string(k == 0 ? " (first from " : ", ") + name + " in " + object;
    }
    return count == 0 ? text : text + ")";
}

}  // namespace

int main(int argc, char** argv) {
    bench_files files;
    if (!parse_bench_files(argc, argv, files)) return 2;
    const std::string example = QUORVANE_EXAMPLE_MODEL;
    const std::string full = write_full_model();
    load_error error;
    if (full.empty() || !load_model(full.c_str(), error) || !store_is_full() || !load_model(example.c_str(), error)) {
        std::fprintf(stderr, "alloc_count: the example or the capacity model does not load\n");
        return 1;
    }

    start_counting();
    for (int k = 0; k < no_read; ++k) {
        read_through(example.c_str());
        read_through(full.c_str());
    }
    long floor = stop_counting();

    start_counting();
    for (int k = 0; k < no_read; ++k) {
        load_model(example.c_str(), error);
        load_model(full.c_str(), error);
    }
    long reading = stop_counting();
    std::string reading_callers = callers_text();
    std::remove(full.c_str());

    // Every key and button the viewer knows, and some it ignores, pressed and released.
    constexpr std::array<unsigned char, 8> keys{'u', 'd', 'r', 'l', 'U', 'x', ' ', 27};
    constexpr std::array<int, 5> buttons{GLUT_LEFT_BUTTON, GLUT_MIDDLE_BUTTON, GLUT_RIGHT_BUTTON, 3, 4};
    start_counting();
    for (int k = 0; k < no_event; ++k) {
        auto at = static_cast<std::size_t>(k / 2);
        if (k % 2 == 0)
            apply_key(keys[at % keys.size()]);
        else
            apply_button(buttons[at % buttons.size()], (at / buttons.size()) % 2 == 0 ? GLUT_DOWN : GLUT_UP);
    }
    long events = stop_counting();
    std::string event_callers = callers_text();

    if (!load_model(example.c_str(), error) || !start_viewer_gl()) return 1;
    long frames = 0;
    std::string frame_callers;
    for (int k = 0; k < no_frame; ++k) {
        start_counting();
        display();
        long counted = stop_counting();
        if (counted > 0 && frames == 0) frame_callers = callers_text();
        frames += counted;
        glFinish();
    }
    if (gl_calls_seen() == 0) {
        std::fprintf(stderr, "alloc_count: the GL wrappers were bypassed; driver allocations would be counted\n");
        return 1;
    }

    long excess = reading - floor;
    long total = frames + events + excess;
    append_row(files, "alloc", static_cast<double>(total), 0.0, static_cast<double>(total), target_count);
    char line[240];
    std::snprintf(line, sizeof line, "allocations: %d frames %ld, %d events %ld", no_frame, frames, no_event, events);
    append_note(files, line + frame_callers + event_callers);
    std::snprintf(line, sizeof line,
                  "allocations: %d model reads %ld, of which the C library's own fopen and read buffer %ld; "
                  "beyond that %ld",
                  2 * no_read, reading, floor, excess);
    append_note(files, line + (excess != 0 ? reading_callers : ""));
    return 0;
}
