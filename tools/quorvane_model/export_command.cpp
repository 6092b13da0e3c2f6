// quorvane-model export: a model file as Wavefront OBJ, written only if the viewer
// loads the model.
#include <cerrno>
#include <cstring>
#include <string>

#include "modelfile/obj_export.h"
#include "output_file.h"
#include "tool_common.h"

namespace {

const char* const help =
    "usage: quorvane-model export [FILE] -o OUT.obj\n"
    "Writes the model (default robot.dat) as a Wavefront OBJ file: each object as object0,\n"
    "object1, ..., with the faces its face list reaches, in list order and walk order, so that\n"
    "normals come out as the viewer's. Writes nothing if the viewer would refuse the file.\n"
    "  -o OUT.obj   the file to write (never the model itself)\n"
    "Exit status: 0 written; 1 refused, or a file cannot be read or written; 2 a wrong\n"
    "command line (-o is required, and must not name the input).\n";

int run(int argc, char** argv) {
    const char* file = nullptr;
    const char* out = nullptr;
    for (int a = 1; a < argc; ++a) {
        std::string arg = argv[a];
        if (arg == "-o") {
            if (a + 1 >= argc) return usage_error(export_command, "-o needs a file name");
            out = argv[++a];
        } else if (arg.size() > 1 && arg[0] == '-') {
            return usage_error(export_command, "unknown option '" + arg + "'");
        } else if (file == nullptr) {
            file = argv[a];
        } else {
            return usage_error(export_command, "only one model file at a time");
        }
    }
    if (file == nullptr) file = "robot.dat";
    if (out == nullptr) return usage_error(export_command, "-o OUT.obj is required");
    if (std::string why = output_refusal(out, {{file, "the model"}}); !why.empty())
        return usage_error(export_command, std::string("-o ") + out + " " + why);

    diagnostics d{file, {}};
    if (!load_for_tool(file, d, true)) return status_refused;
    output_file obj;
    std::string why;
    if (!open_output(out, obj, why)) {
        tool_failure("%s: cannot write: %s", out, why.c_str());
        return status_refused;
    }
    if (!write_obj(obj.fp, file)) {
        tool_failure("%s: cannot write: %s", out, std::strerror(errno));
        abandon_output(obj);
        return status_refused;
    }
    if (!commit_output(obj, why)) {
        tool_failure("%s: cannot write: %s", out, why.c_str());
        return status_refused;
    }
    return status_ok;
}

}  // namespace

const command export_command{"export", "quorvane-model export [FILE] -o OUT.obj", help, run};
