// Fuzz target: arbitrary triangles and floats, as a mesh reader could hand them over, or
// robots of boxes, cylinders and spheres as a URDF describes them, through the import's
// placement, weld, merge, cutting into pieces, fit and sharing of the tables. It must
// never crash, and a fit must never be refused for want of settling; whatever it makes
// must load in the viewer's reader and draw no warning from the checker (but for the
// object count).
//
// Input: one byte of flags. With flag 4, a robot of primitives follows: a byte of shape
// count (up to nine), then per shape ten bytes: object and kind (object = byte % 3, kind
// = byte / 3 % 3: box, cylinder, sphere), three sizes (a byte each, in tenths), a centre
// (three signed bytes) and roll, pitch and yaw (a byte each, in 256ths of a turn); each
// shape is a link of its own. Otherwise per object (up to three) a byte of corner count,
// a byte of triangle count, the corners and the triangles' corner indices (a byte each,
// taken modulo the count). With flag 1 a coordinate is a raw 32-bit float; without it, a
// small whole number (a signed byte), which makes the coplanar faces, shared edges and
// degenerate triangles that raw floats almost never do.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "mesh/mesh_placement.h"
#include "modelfile/model_output.h"
#include "modelfile/solid_writer.h"
#include "primitive_robots.h"
#include "written_model.h"

using namespace mesh;
using namespace modelfile;

namespace {

void require(bool condition, const char* what, const std::string& detail = "") {
    if (condition) return;
    std::fprintf(stderr, "fuzz_fit: %s %s\n", what, detail.c_str());
    std::abort();
}

struct byte_reader {
    const std::uint8_t* at;
    const std::uint8_t* end;
    bool take(void* out, std::size_t n) {
        if (static_cast<std::size_t>(end - at) < n) return false;
        std::memcpy(out, at, n);
        at += n;
        return true;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool quiet = [] { return std::freopen("/dev/null", "w", stdout) != nullptr; }();  // the import's report
    (void)quiet;
    byte_reader in{data, data + size};
    std::uint8_t flags = 0;
    if (!in.take(&flags, 1)) return 0;
    bool raw_floats = (flags & 1) != 0, fit = (flags & 2) == 0, robot = (flags & 4) != 0;
    std::vector<mesh_object> meshes;
    if (robot) {
        std::uint8_t count = 0;
        if (!in.take(&count, 1)) return 0;
        std::vector<primitive_shape> shapes;
        for (int k = 0; k < count % 10; ++k) {
            std::array<std::uint8_t, 10> b{};
            if (!in.take(b.data(), b.size())) return 0;
            primitive_shape p;
            p.object = b[0] % 3;
            p.kind = b[0] / 3 % 3;
            p.size = {b[1] / 10.0, b[2] / 10.0, b[3] / 10.0};
            p.at = {static_cast<double>(static_cast<std::int8_t>(b[4])),
                    static_cast<double>(static_cast<std::int8_t>(b[5])),
                    static_cast<double>(static_cast<std::int8_t>(b[6]))};
            const double turn = 6.283185307179586 / 256;
            p.rpy = {b[7] * turn, b[8] * turn, b[9] * turn};
            shapes.push_back(p);
        }
        for (mesh_object& o : objects_of(shapes))
            if (!o.triangles.empty()) meshes.push_back(o);
        if (meshes.empty()) return 0;
        std::vector<solid> solids;
        std::vector<fit_note> notes;
        std::vector<std::string> messages;
        require(make_solids(meshes, true, solids, notes, messages),
                "a robot of primitives was refused:", messages.empty() ? std::string() : messages.front());
        check_written_model(solids, true, "fuzz_fit");
        return 0;
    }
    for (int object = 0; object < 3; ++object) {
        std::uint8_t no_corner = 0, no_triangle = 0;
        if (!in.take(&no_corner, 1) || !in.take(&no_triangle, 1) || no_corner == 0) break;
        mesh_part part;
        for (int k = 0; k < no_corner; ++k) {
            std::array<float, 3> c{};
            for (float& x : c) {
                if (raw_floats) {
                    if (!in.take(&x, 4)) return 0;
                } else {
                    std::int8_t small = 0;
                    if (!in.take(&small, 1)) return 0;
                    x = small;
                }
            }
            part.corners.push_back(c);
        }
        for (int t = 0; t < no_triangle; ++t) {
            std::array<std::uint8_t, 3> i{};
            if (!in.take(i.data(), 3)) return 0;
            part.triangles.push_back({static_cast<std::uint32_t>(i[0] % no_corner),
                                      static_cast<std::uint32_t>(i[1] % no_corner),
                                      static_cast<std::uint32_t>(i[2] % no_corner)});
        }
        part.file_triangles = part.triangles.size();
        mesh_object o;
        o.name = "object";
        std::string why;
        if (!place_part(part, affine_map::Identity(), "", sliver_rule::drop, o, why))
            return 0;  // refused, as it must be for non-finite corners
        meshes.push_back(o);
    }
    if (meshes.empty()) return 0;

    std::vector<solid> solids;
    std::vector<fit_note> notes;
    std::vector<std::string> messages;
    if (!make_solids(meshes, fit, solids, notes, messages)) {  // refused with a reason: allowed
        require(!messages.empty(), "a refusal without a reason");
        return 0;
    }

    check_written_model(solids, fit, "fuzz_fit");
    return 0;
}
