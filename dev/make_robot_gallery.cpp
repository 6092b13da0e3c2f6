// The docs' gallery: each real robot imported as a user imports it, drawn by the viewer's
// own code beside the same pose drawn from the robot's own meshes by the reference
// renderer. Usage: make_robot_gallery QUORVANE-MODEL OUT-FOLDER ROBOTS-DIR [--pose=B,J1,J2]
// [NAME...]; writes OUT-FOLDER/gallery-NAME.png, 810 x 400, for the robots named (by
// default UR10, Panda, WAM and KR5), each at its own pose unless --pose gives one, and
// prints each import's report and how much each object's pixels overlap.
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "model/model_reader.h"
#include "model/robot_store.h"
#include "offscreen/offscreen_gl.h"
#include "picture/png_render.h"
#include "real_robots.h"
#include "reference_render.h"

using namespace offscreen;
using namespace picture;

namespace {

// Side in pixels of each half of a gallery picture; with the gap the picture is 2 * 400 + 10 = 810
// wide and 400 high.
constexpr int size = 400;
constexpr int gap = 10;

// Runs the command through the shell and gathers its standard output in 4096-byte reads until
// fread returns 0; if popen fails the result is simply empty.
std::string output_of(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
        pclose(p);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: make_robot_gallery QUORVANE-MODEL OUT-FOLDER ROBOTS-DIR [NAME...]\n");
        return 2;
    }
    std::vector<std::string> names;
    std::array<int, 3> pose{};
    bool posed = false;
    // Every argument after ROBOTS-DIR is either --pose=B,J1,J2 or a robot name; posed holds only
    // if all three integers parse, so a malformed --pose falls back to each robot's own pose.
    for (int a = 4; a < argc; ++a) {
        std::string arg = argv[a];
        if (arg.rfind("--pose=", 0) == 0)
            posed = std::sscanf(arg.c_str() + 7, "%d,%d,%d", &pose[0], &pose[1], &pose[2]) == 3;
        else
            names.push_back(arg);
    }
    // With no names given, these eight robots are drawn.
    if (names.empty())
        names = {"ur10", "panda", "wam", "kr5", "xacro_ur5e", "xacro_xarm6", "xacro_m10ia", "xacro_gen3"};
    std::string why;
    // One offscreen context of one half's size serves both the viewer's and the reference
    // renderer's drawing.
    if (!make_offscreen_gl(size, size, why)) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return 1;
    }
    // Imported models go to a scratch folder in the temporary directory; create_directories
    // succeeds if it is already there.
    std::filesystem::path work = std::filesystem::temp_directory_path() / "quorvane_gallery";
    std::filesystem::create_directories(work);
    int status = 0;
    // Robots go in the order real_robots lists them, not the order named; a name that matches no
    // robot yields nothing.
    for (const real_robot& robot : real_robots(argv[3])) {
        if (std::find(names.begin(), names.end(), robot.name) == names.end()) continue;
        std::string model = (work / (robot.name + ".dat")).string();
        // The import's report is printed before either load is tried, so it shows even when
        // loading then fails.
        std::printf("== %s\n%s", robot.title.c_str(),
                    output_of(std::string(argv[1]) + " import '" + robot.urdf + "' " + robot.arguments + " " +
                              robot.package_option + " -o " + model)
                        .c_str());
        reference_robot reference;
        load_error error;
        // A robot whose reference or imported model fails to load is skipped with status 1, and
        // the rest still run.
        if (!load_reference(robot.reference, robot.packages, robot.joints, reference, why) ||
            !load_model(model.c_str(), error)) {
            std::fprintf(stderr, "%s: %s%s\n", robot.name.c_str(), why.c_str(), error.text.data());
            status = 1;
            continue;
        }
        const std::array<int, 3> shown = posed ? pose : robot.pose;
        std::vector<unsigned char> viewer = render_viewer(shown, size, size);
        std::vector<unsigned char> own = render_reference(reference, shown, size, size);
        std::array<double, 3> overlap = object_overlap(viewer, own);
        const int width = 2 * size + gap;
        // Starts all white, so the gap between the halves stays white.
        std::vector<unsigned char> both(static_cast<std::size_t>(width) * size * 3, 255);
        // Row y of the viewer's picture lands at columns 0..399 of the same row, the reference's
        // at 410..809; pixel (0, 0) goes to bytes 0..2 and to bytes 1230..1232.
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                for (int c = 0; c < 3; ++c) {
                    std::size_t from = (static_cast<std::size_t>(y) * size + static_cast<std::size_t>(x)) * 3 +
                                       static_cast<std::size_t>(c);
                    both[(static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)) * 3 +
                         static_cast<std::size_t>(c)] = viewer[from];
                    both[(static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x + size + gap)) * 3 +
                         static_cast<std::size_t>(c)] = own[from];
                }
        std::string out = (std::filesystem::path(argv[2]) / ("gallery-" + robot.name + ".png")).string();
        FILE* f = std::fopen(out.c_str(), "wb");
        // A failed open or write only sets the exit status; the summary line is still printed.
        if (f == nullptr || !write_png(f, both, width, size)) status = 1;
        if (f != nullptr) std::fclose(f);
        std::printf("%s: at %d,%d,%d, the objects' pixels overlap %.2f, %.2f, %.2f\n", out.c_str(), shown[0], shown[1],
                    shown[2], overlap[0], overlap[1], overlap[2]);
    }
    return status;
}
