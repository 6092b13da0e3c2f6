// Placing primitive shapes with the import's own primitive meshes and placement.
#include "primitive_robots.h"

#include <algorithm>
#include <cmath>

#include "urdf/primitive_shapes.h"

using namespace urdf;
using namespace mesh;

namespace {

// URDF's roll, pitch, yaw as a rotation: about x, then y, then z, all about fixed axes.
affine_map turned(const vec3& rpy, const vec3& at) {
    double cr = std::cos(rpy[0]), sr = std::sin(rpy[0]), cp = std::cos(rpy[1]), sp = std::sin(rpy[1]);
    double cy = std::cos(rpy[2]), sy = std::sin(rpy[2]);
    affine_map m = affine_map::Identity();
    m.linear() << cy * cp, cy * sp * sr - sy * cr, cy * sp * cr + sy * sr, sy * cp, sy * sp * sr + cy * cr,
        sy * sp * cr - cy * sr, -sp, cp * sr, cp * cr;
    m.translation() = at;
    return m;
}

}  // namespace

std::vector<mesh_object> objects_of(const std::vector<primitive_shape>& shapes) {
    std::vector<mesh_object> objects(3);
    const char* names[] = {"base", "link 1", "link 2"};
    for (int k = 0; k < 3; ++k) objects[static_cast<std::size_t>(k)].name = names[k];
    for (const primitive_shape& p : shapes) {
        urdf_shape s;
        s.shape = p.kind == 0   ? urdf_shape::kind::box
                  : p.kind == 1 ? urdf_shape::kind::cylinder
                                : urdf_shape::kind::sphere;
        s.size = p.size;
        s.radius = p.size[0];
        s.length = p.size[1];
        mesh_part part;
        if (!primitive_part(s, part)) continue;
        mesh_object& o = objects[static_cast<std::size_t>(p.object) % 3];
        std::string why;
        if (place_part(part, turned(p.rpy, p.at), "", sliver_rule::drop, o, why)) end_group(o);
    }
    return objects;
}

std::vector<primitive_shape> random_arm(std::mt19937& random) {
    std::uniform_real_distribution<double> unit(0, 1);
    auto between = [&](double low, double high) { return low + (high - low) * unit(random); };
    std::vector<primitive_shape> shapes;
    for (int object = 0; object < 3; ++object) {
        int count = 1 + static_cast<int>(random() % 3);
        for (int k = 0; k < count; ++k) {
            primitive_shape p;
            p.object = object;
            p.kind = static_cast<int>(random() % 3);
            p.size = {between(2, 20), between(2, 30), between(2, 20)};
            if (object == 0)
                p.at = {between(-10, 10), between(-10, 10), between(-40, -5)};
            else
                p.at = {between(0, 40) + 40 * (object - 1), between(-5, 5), between(-5, 5)};
            p.rpy = {unit(random) < 0.5 ? 0 : between(-3, 3), unit(random) < 0.5 ? 0 : between(-3, 3), between(-3, 3)};
            shapes.push_back(p);
        }
    }
    return shapes;
}

std::vector<std::vector<primitive_shape>> random_arm_block::arms() const {
    std::mt19937 random(seed);
    for (int skipped = 0; skipped < first; ++skipped) random_arm(random);  // cheap: the fits are the cost
    std::vector<std::vector<primitive_shape>> drawn;
    for (int k = 0; k < count; ++k) drawn.push_back(random_arm(random));
    return drawn;
}

std::string random_arm_block::name() const {
    return "seed_" + std::to_string(seed) + "_arms_" + std::to_string(first) + "_to_" +
           std::to_string(first + count - 1);
}

void PrintTo(const random_arm_block& block, std::ostream* out) {
    *out << "seed " << block.seed << ", arms " << block.first << " to " << block.first + block.count - 1;
}

std::vector<random_arm_block> random_arm_blocks(std::uint32_t seed, int arms, int per_block) {
    std::vector<random_arm_block> blocks;
    for (int first = 0; first < arms; first += per_block)
        blocks.push_back({seed, first, std::min(per_block, arms - first)});
    return blocks;
}
