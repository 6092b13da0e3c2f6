// quorvane-model render: one frame of the viewer at a chosen pose, drawn offscreen with
// the viewer's own camera, lights and scene code, written as a PNG file.
#include <climits>
#include <string>

#include "picture/png_render.h"
#include "tool_common.h"

namespace quorvane_model {

using namespace picture;

namespace {

constexpr long long max_picture_side = 8192;
constexpr int default_picture_side = 400;
constexpr long long whole_turn = 360;

// Draws the loaded model and writes out_path as a PNG, through a temporary file. False,
// with a message on standard error and nothing written, if there is no GL context or the
// file cannot be written.
bool render_png(const render_request& request, const char* out_path) {
    std::vector<unsigned char> pixels;
    std::string why;
    if (!render_pixels(request, pixels, why)) {
        tool_failure("%s: no offscreen OpenGL context could be made: %s", out_path, why.c_str());
        return false;
    }
    return write_output(out_path, [&](std::FILE* fp, std::string& failure) {
               if (write_png(fp, pixels, request.width, request.height)) return true;
               failure = "libpng failed";
               return false;
           }) == status_ok;
}

// What the command line asks of one run.
struct render_line {
    const char* file = nullptr;
    const char* out = nullptr;
    render_request request{{0, 0, 0}, default_picture_side, default_picture_side};
};

std::string take_pose(render_request& request, const char* value) {
    std::array<long long, 3> angles{};
    if (value == nullptr || !parse_whole_numbers(value, ',', LLONG_MIN, LLONG_MAX, angles))
        return "--pose takes three whole numbers of degrees, as in --pose 30,-20,45";
    // Whole turns come off first, keeping the sign as the viewer's steps do, so a huge
    // angle is the same pose as its remainder and stays exact as a float.
    for (std::size_t k = 0; k < 3; ++k) request.pose[k] = static_cast<int>(angles[k] % whole_turn);
    return "";
}

std::string take_size(render_request& request, const char* value) {
    std::array<long long, 2> sides{};
    if (value == nullptr || !parse_whole_numbers(value, 'x', 1, max_picture_side, sides))
        return "--size takes WIDTHxHEIGHT, each 1 to 8192, as in --size 800x600";
    request.width = static_cast<int>(sides[0]);
    request.height = static_cast<int>(sides[1]);
    return "";
}

// The command's table, bound to r.
std::vector<command_option> options(render_line& r) {
    return {{"-o", "-o OUT.png", true, "the file to write (never the model itself)\n", output_name(r.out)},
            {"--pose", "--pose", true, "the base, joint 1 and joint 2 angles in whole degrees (default 0,0,0)\n",
             [&r](const char* value) { return take_pose(r.request, value); }},
            {"--size", "--size", true, "the picture's width and height in pixels, 1 to 8192 each (default 400x400)\n",
             [&r](const char* value) { return take_size(r.request, value); }}};
}

int run(int argc, char** argv) {
    render_line r;
    int status = status_ok;
    if (!parse_command_line(render_command, options(r), argc, argv, one_model_file(r.file), status)) return status;
    const char* file = r.file != nullptr ? r.file : "robot.dat";
    if (int refused = check_output(render_command, r.out, {{file, "the model"}}); refused != status_ok) return refused;

    diagnostics d{file, {}};
    if (!load_for_tool(file, d, true)) return status_refused;
    return render_png(r.request, r.out) ? status_ok : status_refused;
}

}  // namespace

const command render_command{
    "render",
    "quorvane-model render [FILE] -o OUT.png [--pose BASE,JOINT1,JOINT2] [--size WxH]",
    "Draws one frame of the model (default robot.dat) with the viewer's own camera, lights,\n"
    "materials and scene code, offscreen (no X server needed), and writes it as a PNG file.\n",
    own_rows<render_line, options>,
    "Exit status: 0 written; 1 the viewer would refuse the model, or no OpenGL context or the\n"
    "file cannot be written; 2 a wrong command line (-o is required, and must not name the input).\n",
    run};

}  // namespace quorvane_model
