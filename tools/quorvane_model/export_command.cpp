// quorvane-model export: a model file as Wavefront OBJ, written only if the viewer
// loads the model.
#include <cerrno>
#include <cstring>
#include <string>

#include "modelfile/obj_export.h"
#include "tool_common.h"

namespace quorvane_model {

using namespace modelfile;

namespace {

int run(int argc, char** argv) {
    const char* file = nullptr;
    const char* out = nullptr;
    int status = status_ok;
    if (!parse_command_line(export_command, argc, argv, {{"-o", output_name(out)}}, one_model_file(file), status))
        return status;
    if (file == nullptr) file = "robot.dat";
    if (int refused = check_output(export_command, out, {{file, "the model"}}); refused != status_ok) return refused;
    diagnostics d{file, {}};
    if (!load_for_tool(file, d, true)) return status_refused;
    return write_output(out, [file](std::FILE* fp, std::string& why) {
        if (write_obj(fp, file)) return true;
        why = std::strerror(errno);
        return false;
    });
}

}  // namespace

const command export_command{
    "export",
    "quorvane-model export [FILE] -o OUT.obj",
    "Writes the model (default robot.dat) as a Wavefront OBJ file: each object as object0,\n"
    "object1, ..., with the faces its face list reaches, in list order and walk order, so that\n"
    "normals come out as the viewer's. Writes nothing if the viewer would refuse the file.\n",
    {{"-o", "-o OUT.obj", true, "the file to write (never the model itself)\n"}},
    "Exit status: 0 written; 1 refused, or a file cannot be read or written; 2 a wrong\n"
    "command line (-o is required, and must not name the input).\n",
    run};

}  // namespace quorvane_model
