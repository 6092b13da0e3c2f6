// GL 1.x lighting with an infinite viewer: for each light, diffuse max(N.L, 0) and, where
// N.L > 0, specular max(N.H, 0)^shininess with H the unit half vector of L and (0, 0, 1).
#include "lit_color.h"

#include <algorithm>
#include <array>
#include <cmath>

using namespace geometry;

namespace {

constexpr std::array<rgb, 3> material_diffuse{{{1.0, 0.0, 0.0}, {0.0, 0.0, 1.0}, {0.0, 1.0, 0.0}}};
constexpr double material_ambient = 0.2;  // GL's default
constexpr double material_specular = 0.2;
constexpr double material_shininess = 10.0;
constexpr double global_ambient = 0.1;
constexpr double light_specular = 0.3;  // both lights

struct light {
    vec3 position = vec3::Zero();  // eye space
    bool directional;
    double diffuse;
};

// Light positions are given while the modelview matrix is the identity: fixed in eye space.
const std::array<light, 2> lights{{{{0.0, 0.0, 1.0}, true, 0.8}, {{100.0, 100.0, 0.0}, false, 0.5}}};

}  // namespace

rgb lit_color(int object, vec3 position, vec3 normal) {
    const rgb& diffuse = material_diffuse[static_cast<std::size_t>(object)];
    double grey = material_ambient * global_ambient;  // light ambients are GL's default black
    rgb sum{grey, grey, grey};
    for (const light& l : lights) {
        vec3 to_light = l.directional ? unit(l.position) : unit(l.position - position);
        double n_dot_l = normal.dot(to_light);
        if (n_dot_l <= 0.0) continue;
        vec3 half = unit(to_light + vec3{0.0, 0.0, 1.0});
        double specular =
            std::pow(std::max(normal.dot(half), 0.0), material_shininess) * light_specular * material_specular;
        sum.r += n_dot_l * l.diffuse * diffuse.r + specular;
        sum.g += n_dot_l * l.diffuse * diffuse.g + specular;
        sum.b += n_dot_l * l.diffuse * diffuse.b + specular;
    }
    return {std::min(sum.r, 1.0), std::min(sum.g, 1.0), std::min(sum.b, 1.0)};
}
