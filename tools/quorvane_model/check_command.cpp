// quorvane-model check: every problem the viewer's reader finds in a model file, the
// warnings of the survey, then a summary of each object and of the tables' capacity.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "check/model_survey.h"
#include "fit/table_counts.h"
#include "model/model_records.h"
#include "model/robot_store.h"
#include "tool_common.h"

namespace quorvane_model {

using namespace check;
using geometry::table_counts;
using geometry::table_names;

namespace {

double share(std::size_t used, std::size_t capacity) {
    return 100.0 * static_cast<double>(used) / static_cast<double>(capacity);
}

int check(const char* file, bool strict) {
    diagnostics d{file, {}};
    if (!load_for_tool(file, d, true)) {
        int errors = count_errors(d);  // none when the file could not be opened at all
        if (errors > 0)
            std::printf("%s: %d error%s; the viewer refuses this file\n", file, errors, errors == 1 ? "" : "s");
        return status_refused;
    }
    std::vector<object_summary> summaries = survey_model(d);
    print_diagnostics(d);
    table_counts used;
    for (int i = 0; i < no_object; ++i) {
        const object_record& o = object_records[static_cast<std::size_t>(i)];
        const object_summary& s = summaries[static_cast<std::size_t>(i)];
        used += table_counts{static_cast<std::size_t>(o.no_f), static_cast<std::size_t>(o.no_e),
                             static_cast<std::size_t>(o.no_v)};
        std::printf("object %d: %d faces (%d listed), %d edges, %d vertices; ", i, o.no_f, s.listed_faces, o.no_e,
                    o.no_v);
        if (s.closed)
            std::printf("closed, volume %.6g", s.volume);
        else
            std::printf("not closed");
        if (o.no_v > 0)
            std::printf("; box (%g, %g, %g) to (%g, %g, %g)", s.low[0], s.low[1], s.low[2], s.high[0], s.high[1],
                        s.high[2]);
        std::printf("\n");
    }
    std::printf("capacity used: objects %d of %d (%.0f%%)", no_object, MAX_OBJECT,
                share(static_cast<std::size_t>(no_object), MAX_OBJECT));
    for (std::size_t k = 0; k < 3; ++k) {
        auto [count, capacity] = used.used_and_capacity()[k];
        std::printf(", %s %zu of %zu (%.0f%%)", table_names[k], count, capacity, share(count, capacity));
    }
    std::printf("\n");
    int warnings = count_warnings(d);
    std::printf("%s: no errors, %d warning%s; the viewer loads this file\n", file, warnings, warnings == 1 ? "" : "s");
    return strict && warnings > 0 ? status_refused : status_ok;
}

// What the command line asks of one run.
struct check_line {
    const char* file = nullptr;
    bool strict = false;
};

// The command's table, bound to r.
std::vector<command_option> options(check_line& r) {
    return {{"--strict", "--strict", false, "exit 1 on any warning too\n", set_flag(r.strict)}};
}

int run(int argc, char** argv) {
    check_line r;
    int status = status_ok;
    if (!parse_command_line(check_command, options(r), argc, argv, one_model_file(r.file), status)) return status;
    return check(r.file != nullptr ? r.file : "robot.dat", r.strict);
}

}  // namespace

const command check_command{
    "check",
    "quorvane-model check [--strict] [FILE]",
    "Checks a model file (default robot.dat) with the viewer's own reader and prints, one per line,\n"
    "  FILE:LINE: error: ...    what makes the viewer refuse the file (all of them, when the file\n"
    "                           reads to its end; the first is the viewer's own message)\n"
    "  FILE:LINE: warning: ...  what loads but may not look as meant: faces that are not flat\n"
    "                           (a corner off the plane by over 0.1% of the face's size) or not\n"
    "                           convex, collinear first corners, edges whose face links or walks\n"
    "                           disagree, open or inward-facing surfaces, unused records,\n"
    "                           duplicate vertices, an object count other than 3, trailing text\n"
    "then a summary of each object and of the tables' capacity used.\n",
    own_rows<check_line, options>,
    "Exit status: 0 the viewer loads the file; 1 it would refuse it or it cannot be read\n"
    "(or --strict and a warning); 2 a wrong command line.\n",
    run};

}  // namespace quorvane_model
