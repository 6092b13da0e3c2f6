// Writes three parts shaped like a real arm's, placed as a base, a first and a second link
// would be, for the docs' picture of a fit: base.ply, link1.stl, link2.obj in FOLDER.
//   write_example_parts FOLDER
#include <fstream>
#include <string>

#include "mesh_files.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    std::string folder = argv[1];
    // A motor housing standing under the origin, a tapered link along x from it, and an
    // L-bracket beyond the link's end.
    std::ofstream(folder + "/base.ply", std::ios::binary) << as_ply(moved(scaled(motor_housing(), 0.45), {0, 0, -45}));
    std::ofstream(folder + "/link1.stl", std::ios::binary)
        << as_binary_stl(moved(scaled(tapered_link(), 0.4), {0, -15, 0}));
    std::ofstream(folder + "/link2.obj", std::ios::binary) << as_obj(moved(scaled(l_bracket(), 0.5), {45, 3, -10}));
    return 0;
}
