// Fuzz target: arbitrary bytes as a model file. Whatever the reader accepts must walk and
// draw every face of every object, the ones the viewer never shows included, without a
// non-finite value or a malformed polygon reaching GL; whatever it refuses must leave
// the store empty and come with a line number and a message.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "model/model_reader.h"
#include "model/robot_store.h"
#include "recording_gl.h"
#include "render/face_output.h"

namespace {

void require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "fuzz_model: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static char empty[1];
    // fmemopen reads a buffer as a file, NUL bytes included; it refuses a size of 0.
    std::FILE* fp = size > 0 ? fmemopen(const_cast<std::uint8_t*>(data), size, "r") : fmemopen(empty, 1, "r");
    if (fp == nullptr) return 0;
    if (size == 0) std::fgetc(fp);  // consume the placeholder byte: an empty file
    load_error error;
    bool loaded = load_model_stream(fp, error);
    std::fclose(fp);

    if (!loaded) {
        require(error.opened && error.line >= 1, "a refusal without a line");
        require(std::memchr(error.text.data(), '\0', error.text.size()) != nullptr && error.text[0] != '\0',
                "a refusal without a message");
        require(no_object == 0 && objects[0] == nullptr, "a refused file left something in the store");
        return 0;
    }
    require(no_object >= 0 && no_object <= MAX_OBJECT, "an object count outside the table");
    reset_recording_gl();
    for (int i = 0; i < MAX_OBJECT; ++i) {
        const face* first = objects[static_cast<std::size_t>(i)];
        require((first != nullptr) == (i < no_object), "an object slot that disagrees with the object count");
        draw_object(first);
    }
    require_closed_polygons();
    return 0;
}
