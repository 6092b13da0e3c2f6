// The written model read back by the viewer's own reader and surveyed as `check` does.
#include "written_model.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "check/diagnostics.h"
#include "model/model_reader.h"
#include "model/robot_store.h"

using namespace check;
using namespace modelfile;

namespace {

void collect(void* context, int line, const char* text) { add_error(*static_cast<diagnostics*>(context), line, text); }

}  // namespace

std::vector<object_summary> check_written_model(const std::vector<solid>& solids, bool fit, const char* target) {
    auto require = [target](bool condition, const char* what, const std::string& detail = "") {
        if (condition) return;
        std::fprintf(stderr, "%s: %s %s\n", target, what, detail.c_str());
        std::abort();
    };
    char* text = nullptr;
    std::size_t text_size = 0;
    std::FILE* out = open_memstream(&text, &text_size);
    write_solids(out, solids);
    std::fclose(out);
    std::FILE* model = fmemopen(text, text_size, "r");
    diagnostics d{"fuzz", {}};
    load_error error;
    bool loaded = load_model_stream(model, error, collect, &d);
    std::fclose(model);
    require(loaded, "the written model does not load:", error.text.data());
    std::vector<object_summary> summaries = survey_model(d);
    clear_robot_store();
    std::free(text);
    for (const diagnostic& x : d.found)
        require(x.text.rfind("the file has", 0) == 0 || !fit, "the written model draws a warning:", x.text);
    return summaries;
}
