// Fuzz target: arbitrary bytes as a mesh file, read by the import's sandboxed reader. The
// first byte picks the format (by the file name's extension, as a user's file would);
// the rest is the file. Whatever Assimp makes of it in its child process, this process
// must get back a clean answer: parts whose every index is in range, or one printable
// line saying why not.
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "mesh/mesh_reader.h"

using namespace mesh;

namespace {

void require(bool condition, const char* what, const std::string& detail = "") {
    if (condition) return;
    std::fprintf(stderr, "fuzz_mesh_reader: %s %s\n", what, detail.c_str());
    std::abort();
}

const std::array<const char*, 8> extensions{".obj", ".stl", ".ply", ".off", ".gltf", ".glb", ".dae", ".3ds"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const std::string folder = [] {
        char pattern[] = "/tmp/quorvane_fuzz_reader_XXXXXX";
        const char* made = mkdtemp(pattern);
        return std::string(made != nullptr ? made : "/tmp");
    }();
    std::string path = folder + "/mesh" + extensions[data[0] % extensions.size()];
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return 0;
    std::fwrite(data + 1, 1, size - 1, out);
    std::fclose(out);

    std::vector<mesh_part> parts;
    std::string why;
    mesh_read result = read_mesh_file(path, mesh_detail::for_fitting, parts, why);
    std::remove(path.c_str());
    if (result != mesh_read::read) {
        require(!why.empty() && why.find('\n') == std::string::npos, "a refusal without one line of reason:", why);
        for (char c : why) require(c >= 0x20 && c < 0x7f, "an unprintable reason:", why);
        return 0;
    }
    require(!parts.empty(), "read, but no parts");
    for (const mesh_part& p : parts)
        for (const auto& t : p.triangles)
            for (std::uint32_t i : t) require(i < p.corners.size(), "a corner index out of range");
    return 0;
}
