// Lists of names for one line of a report: "a, b, c", or past a handful "a, b, ..., h,
// ... and 41 more", so that a robot of a hundred links still reads in one line.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace text {

constexpr std::size_t names_shown = 8;

std::string name_list(const std::vector<std::string>& names, std::size_t shown = names_shown);

}  // namespace text
