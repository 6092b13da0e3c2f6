// quorvane-model: tools for authors of Quorvane model files, built on the viewer's own
// reader so that they can never disagree with it about what loads.
//   quorvane-model check [--strict] [FILE]      every problem, then a summary
//   quorvane-model export [FILE] -o OUT.obj     the model as a Wavefront OBJ file
//   quorvane-model render [FILE] -o OUT.png [--pose B,J1,J2] [--size WxH]
//                                               one frame of the viewer, offscreen
//   quorvane-model import [--scale S] [--translate X,Y,Z] MESH... -o OUT.dat
//                                               meshes from modelling tools
// Exit status: 0 the viewer loads the file; 1 it would refuse it (or, with --strict,
// there are warnings), or a file cannot be opened or written; 2 a wrong command line.
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "diagnostics.h"
#include "model/model_reader.h"
#include "model/model_records.h"
#include "model/robot_store.h"
#include "model_survey.h"
#include "mesh_import.h"
#include "obj_export.h"
#include "png_render.h"

namespace {

constexpr int status_loads = 0;
constexpr int status_refused = 1;
constexpr int status_usage = 2;

const char* const usage =
    "usage: quorvane-model check [--strict] [FILE]\n"
    "       quorvane-model export [FILE] -o OUT.obj\n"
    "       quorvane-model render [FILE] -o OUT.png [--pose BASE,JOINT1,JOINT2] [--size WxH]\n"
    "       quorvane-model import [--scale S] [--translate X,Y,Z] MESH... -o robot.dat\n"
    "Run 'quorvane-model COMMAND --help' for more.\n";

const char* const check_help =
    "usage: quorvane-model check [--strict] [FILE]\n"
    "Checks a model file (default robot.dat) with the viewer's own reader and prints, one per line,\n"
    "  FILE:LINE: error: ...    what makes the viewer refuse the file (all of them, when the file\n"
    "                           reads to its end; the first is the viewer's own message)\n"
    "  FILE:LINE: warning: ...  what loads but may not look as meant: faces that are not flat\n"
    "                           (a corner off the plane by over 0.1% of the face's size) or not\n"
    "                           convex, collinear first corners, edges whose face links or walks\n"
    "                           disagree, open or inward-facing surfaces, unused records,\n"
    "                           duplicate vertices, an object count other than 3, trailing text\n"
    "then a summary of each object and of the tables' capacity used.\n"
    "  --strict   exit 1 on any warning too\n"
    "Exit status: 0 the viewer loads the file; 1 it would refuse it or it cannot be opened\n"
    "(or --strict and a warning); 2 a wrong command line.\n";

const char* const export_help =
    "usage: quorvane-model export [FILE] -o OUT.obj\n"
    "Writes the model (default robot.dat) as a Wavefront OBJ file: each object as object0,\n"
    "object1, ..., with the faces its face list reaches, in list order and walk order, so that\n"
    "normals come out as the viewer's. Writes nothing if the viewer would refuse the file.\n"
    "Exit status: 0 written; 1 refused, or a file cannot be opened or written; 2 a wrong\n"
    "command line (-o is required).\n";

const char* const render_help =
    "usage: quorvane-model render [FILE] -o OUT.png [--pose BASE,JOINT1,JOINT2] [--size WxH]\n"
    "Draws one frame of the model (default robot.dat) with the viewer's own camera, lights,\n"
    "materials and scene code, offscreen (no X server needed), and writes it as a PNG file.\n"
    "  --pose   the base, joint 1 and joint 2 angles in whole degrees (default 0,0,0)\n"
    "  --size   the picture's width and height in pixels, 1 to 8192 each (default 400x400)\n"
    "Exit status: 0 written; 1 the viewer would refuse the model, or no OpenGL context or the\n"
    "file cannot be written; 2 a wrong command line (-o is required).\n";

const char* const import_help =
    "usage: quorvane-model import [--scale S] [--translate X,Y,Z] MESH... -o robot.dat\n"
    "Reads meshes (OBJ, STL, PLY, glTF, and the other formats Assimp reads) into a model file.\n"
    "Each MESH file, or each named object in one, becomes the next model object: the first the\n"
    "base, the second link 1, the third link 2. Corners at the same place are welded, adjacent\n"
    "triangles in one plane are merged into convex faces, faces are turned to face outward,\n"
    "and the winged-edge links are built. A mesh that is not a closed surface turned one way,\n"
    "or that does not fit the tables (10 objects, 50 faces, 100 edges, 100 vertices in all),\n"
    "is refused with a message that says which object and by how much.\n"
    "  --scale S            multiply the next MESH's coordinates by S\n"
    "  --translate X,Y,Z    then move the next MESH by (X, Y, Z)\n"
    "The output is written through a temporary file: a failed import leaves nothing behind.\n"
    "Exit status: 0 written; 1 a mesh refused or the output cannot be written; 2 a wrong\n"
    "command line (-o is required).\n";

constexpr int max_picture_side = 8192;
constexpr int default_picture_side = 400;

int usage_error(const char* command, const std::string& what) {
    std::fprintf(stderr, "quorvane-model: %s\nRun 'quorvane-model %s--help' for usage.\n", what.c_str(),
                 command != nullptr ? (std::string(command) + " ").c_str() : "");
    return status_usage;
}

void collect_error(void* context, int line, const char* text) {
    add_error(*static_cast<diagnostics*>(context), line, text);
}

// Loads FILE with the viewer's reader, gathering every error. False if it is refused or
// cannot be opened; either way the reasons are printed.
bool load_for_tool(const char* file, diagnostics& d, bool print) {
    std::FILE* fp = open_model_file(file);
    if (fp == nullptr) {
        std::printf("%s: error: cannot open: %s\n", file, std::strerror(errno));
        return false;
    }
    load_error first;
    bool loaded = load_model_stream(fp, first, collect_error, &d);
    std::fclose(fp);
    if (!loaded && print) print_diagnostics(d);
    return loaded;
}

double share(int used, int capacity) { return 100.0 * used / capacity; }

int check(const char* file, bool strict) {
    diagnostics d{file, {}};
    if (!load_for_tool(file, d, true)) {
        int errors = count_errors(d);  // none when the file could not be opened at all
        if (errors > 0) std::printf("%s: %d error%s; the viewer refuses this file\n", file, errors, errors == 1 ? "" : "s");
        return status_refused;
    }
    std::vector<object_summary> summaries = survey_model(d);
    print_diagnostics(d);
    int used_faces = 0, used_edges = 0, used_vertices = 0;
    for (int i = 0; i < no_object; ++i) {
        const object_record& o = object_records[static_cast<std::size_t>(i)];
        const object_summary& s = summaries[static_cast<std::size_t>(i)];
        used_faces += o.no_f;
        used_edges += o.no_e;
        used_vertices += o.no_v;
        std::printf("object %d: %d faces (%d listed), %d edges, %d vertices; ", i, o.no_f, s.listed_faces, o.no_e, o.no_v);
        if (s.closed)
            std::printf("closed, volume %.6g", s.volume);
        else
            std::printf("not closed");
        if (o.no_v > 0)
            std::printf("; box (%g, %g, %g) to (%g, %g, %g)", s.low[0], s.low[1], s.low[2], s.high[0], s.high[1],
                        s.high[2]);
        std::printf("\n");
    }
    std::printf("capacity used: objects %d of %d (%.0f%%), faces %d of %d (%.0f%%), edges %d of %d (%.0f%%), "
                "vertices %d of %d (%.0f%%)\n",
                no_object, MAX_OBJECT, share(no_object, MAX_OBJECT), used_faces, MAX_FACE, share(used_faces, MAX_FACE),
                used_edges, MAX_EDGE, share(used_edges, MAX_EDGE), used_vertices, MAX_VERTEX,
                share(used_vertices, MAX_VERTEX));
    int warnings = count_warnings(d);
    std::printf("%s: no errors, %d warning%s; the viewer loads this file\n", file, warnings, warnings == 1 ? "" : "s");
    return strict && warnings > 0 ? status_refused : status_loads;
}

int export_model(const char* file, const char* out) {
    diagnostics d{file, {}};
    if (!load_for_tool(file, d, true)) return status_refused;
    if (!export_obj(file, out)) {
        std::printf("%s: error: cannot write: %s\n", out, std::strerror(errno));
        return status_refused;
    }
    return status_loads;
}

// Whole numbers separated by sep, each in [low, high], the whole text and nothing else.
// Decimal numbers separated by commas, finite, the whole text and nothing else.
template <std::size_t N>
bool parse_reals(const std::string& text, std::array<double, N>& out) {
    const char* at = text.c_str();
    for (std::size_t k = 0; k < N; ++k) {
        char* end = nullptr;
        out[k] = std::strtod(at, &end);
        if (end == at || !std::isfinite(out[k]) || *end != (k + 1 < N ? ',' : '\0')) return false;
        at = end + 1;
    }
    return true;
}

template <std::size_t N>
bool parse_numbers(const std::string& text, char sep, long low, long high, std::array<int, N>& out) {
    const char* at = text.c_str();
    for (std::size_t k = 0; k < N; ++k) {
        char* end = nullptr;
        errno = 0;
        long value = std::strtol(at, &end, 10);
        if (end == at || errno == ERANGE || value < low || value > high) return false;
        if (*end != (k + 1 < N ? sep : '\0')) return false;
        out[k] = static_cast<int>(value);
        at = end + 1;
    }
    return true;
}

// import's own command line: the placing options hold for the next mesh only.
int import_command(int argc, char** argv) {
    std::vector<mesh_source> sources;
    mesh_source next;
    bool placed = false;
    const char* out = nullptr;
    for (int a = 2; a < argc; ++a) {
        std::string arg = argv[a];
        bool has_value = a + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            std::fputs(import_help, stdout);
            return status_loads;
        }
        if (arg == "-o") {
            if (!has_value) return usage_error("import", "-o needs a file name");
            out = argv[++a];
        } else if (arg == "--scale") {
            std::array<double, 1> scale{};
            if (!has_value || !parse_reals(argv[++a], scale) || scale[0] == 0)
                return usage_error("import", "--scale takes a number other than 0, as in --scale 2.5");
            next.scale = scale[0];
            placed = true;
        } else if (arg == "--translate") {
            if (!has_value || !parse_reals(argv[++a], next.translate))
                return usage_error("import", "--translate takes X,Y,Z, as in --translate 0,0,-20");
            placed = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return usage_error("import", "unknown option '" + arg + "'");
        } else {
            next.path = arg;
            sources.push_back(next);
            next = mesh_source{};
            placed = false;
        }
    }
    if (placed) return usage_error("import", "--scale and --translate must come before the mesh they place");
    if (sources.empty()) return usage_error("import", "at least one mesh file is needed");
    if (out == nullptr) return usage_error("import", "-o robot.dat is required");
    return import_meshes(sources, out) ? status_loads : status_refused;
}

int render_model(const char* file, const char* out, const render_request& request) {
    diagnostics d{file, {}};
    if (!load_for_tool(file, d, true)) return status_refused;
    return render_png(request, out) ? status_loads : status_refused;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage_error(nullptr, "a command is needed: check or export");
    std::string command = argv[1];
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(usage, stdout);
        return status_loads;
    }
    if (command == "--version") {
        std::printf("quorvane-model %s\n", QUORVANE_VERSION);  // defined by the build from the project's version
        return status_loads;
    }
    if (command == "import") return import_command(argc, argv);
    if (command != "check" && command != "export" && command != "render")
        return usage_error(nullptr, "unknown command '" + command + "'");

    const char* file = nullptr;
    const char* out = nullptr;
    bool strict = false;
    render_request request{{0, 0, 0}, default_picture_side, default_picture_side};
    for (int a = 2; a < argc; ++a) {
        std::string arg = argv[a];
        bool has_value = a + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            std::fputs(command == "check" ? check_help : command == "export" ? export_help : render_help, stdout);
            return status_loads;
        }
        if (command == "check" && arg == "--strict") {
            strict = true;
        } else if (command != "check" && arg == "-o") {
            if (!has_value) return usage_error(argv[1], "-o needs a file name");
            out = argv[++a];
        } else if (command == "render" && arg == "--pose") {
            if (!has_value || !parse_numbers(argv[++a], ',', INT32_MIN, INT32_MAX, request.pose))
                return usage_error(argv[1], "--pose takes three whole numbers of degrees, as in --pose 30,-20,45");
        } else if (command == "render" && arg == "--size") {
            std::array<int, 2> size{};
            if (!has_value || !parse_numbers(argv[++a], 'x', 1, max_picture_side, size))
                return usage_error(argv[1], "--size takes WIDTHxHEIGHT, each 1 to 8192, as in --size 800x600");
            request.width = size[0];
            request.height = size[1];
        } else if (arg.size() > 1 && arg[0] == '-') {
            return usage_error(argv[1], "unknown option '" + arg + "'");
        } else if (file == nullptr) {
            file = argv[a];
        } else {
            return usage_error(argv[1], "only one model file at a time");
        }
    }
    if (file == nullptr) file = "robot.dat";
    if (command == "check") return check(file, strict);
    if (out == nullptr) return usage_error(argv[1], command == "export" ? "-o OUT.obj is required" : "-o OUT.png is required");
    if (command == "export") return export_model(file, out);
    return render_model(file, out, request);
}
