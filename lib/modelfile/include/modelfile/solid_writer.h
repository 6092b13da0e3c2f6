// Writes closed solids, each given as corner loops, as a Quorvane model file: the
// winged-edge records are derived from the loops, so a loop that runs counter-clockwise
// seen from outside gives a face the viewer lights on its outer side.
#pragma once

#include <array>
#include <cstdio>
#include <vector>

namespace modelfile {

struct solid {
    std::vector<std::array<float, 3>> corners;
    std::vector<std::vector<int>> loops;  // corner indices, counter-clockwise from outside
};

// Every directed corner pair of the loops must appear once, with its reverse in another
// loop: a closed surface turned one way. A solid may be several such surfaces (shells),
// their loops one shell after another; shells may share corners, and each has edges of
// its own. One model object per solid, in order, each face list in loop order.
// Coordinates are written so that they read back as the same floats.
void write_solids(std::FILE* out, const std::vector<solid>& solids);

}  // namespace modelfile
