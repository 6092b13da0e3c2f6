// Sharing the viewer's tables among the objects of one model: each object has a ladder
// of fits (and perhaps its exact shape), and the rungs are chosen so that the worst
// object's error is as small as the tables allow; what is left then goes to the others.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "geometry/solid_fit.h"

struct table_budget {
    std::size_t faces, edges, vertices;
};

struct fit_choices {
    std::vector<fit_ladder*> ladders;      // the fits, from each ladder; none if there are none
    const fitted_solid* exact = nullptr;   // the exact shape, if it can be built; null if not
};

// One solid per object. False, with why, if not even the smallest choices fit.
bool share_budget(std::vector<fit_choices>& objects, const table_budget& budget,
                  std::vector<const fitted_solid*>& chosen, std::string& why);
