// Sharing the viewer's tables among the objects of one model. Each object offers
// options, every one already built, so its faces, edges, vertices and error are known,
// not forecast; one option is chosen per object so that the worst error is as small as
// the tables allow, then the next worst, and so on.
//
// It always ends, and with a choice that fits whenever the objects' cheapest options fit
// together: the choice is made on fixed numbers, exactly (a table of what every mix of
// options uses), in at most one round per object.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "fit/table_counts.h"

namespace geometry {

using table_budget = table_counts;

struct share_option : table_counts {
    double error;  // what the objects are judged by; lower is better
    bool exact;    // the shape itself: preferred over a fit of the same error
};

// pick gets one option per object. False, with why, if even the cheapest options of all
// objects together exceed the tables, or an object offers none.
bool share_tables(const std::vector<std::vector<share_option>>& options, const table_budget& budget,
                  std::vector<std::size_t>& pick, std::string& why);

}  // namespace geometry
