// Boxes for test models, and their model text through the solid writer.
#include "box_model.h"

#include <array>
#include <cstdio>
#include <cstdlib>

#include "geometry/polygon_shape.h"

using namespace geometry;
using namespace modelfile;

solid box(vec3 center, vec3 u, vec3 v, vec3 w) {
    const std::array<vec3, 3> axes{u, v, w};
    std::array<vec3, 8> corners{};
    solid s;
    for (std::size_t i = 0; i < 8; ++i) {
        vec3 p = center;
        for (std::size_t k = 0; k < 3; ++k) p = p + ((i >> k & 1) != 0 ? 1.0 : -1.0) * axes[k];
        corners[i] = p;
        s.corners.push_back({static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])});
    }
    // Corner i has bit k set on the + side of axis k. Each face keeps one bit fixed and
    // goes round the other two; a loop that turns the wrong way is reversed.
    for (int k = 0; k < 3; ++k) {
        int a = 1 << ((k + 1) % 3), b = 1 << ((k + 2) % 3);
        for (int side = 0; side < 2; ++side) {
            int fixed = side << k;
            std::vector<int> loop{fixed, fixed | a, fixed | a | b, fixed | b};
            std::vector<vec3> polygon;
            for (int i : loop) polygon.push_back(corners[static_cast<std::size_t>(i)]);
            vec3 outward = (side == 1 ? 1.0 : -1.0) * axes[static_cast<std::size_t>(k)];
            if (newell_normal(polygon).dot(outward) < 0.0) loop = {loop[3], loop[2], loop[1], loop[0]};
            s.loops.push_back(loop);
        }
    }
    return s;
}

solid box_between(vec3 low, vec3 high) {
    vec3 half = 0.5 * (high - low);
    return box(0.5 * (low + high), {half[0], 0.0, 0.0}, {0.0, half[1], 0.0}, {0.0, 0.0, half[2]});
}

std::string model_text(const std::vector<solid>& objects) {
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);
    write_solids(out, objects);
    std::fclose(out);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}
