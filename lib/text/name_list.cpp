// Joining names, and cutting long lists with a count.
#include "text/name_list.h"

namespace text {

std::string name_list(const std::vector<std::string>& names, std::size_t shown) {
    std::string text;
    for (std::size_t k = 0; k < names.size() && k < shown; ++k) text += (k == 0 ? "" : ", ") + names[k];
    if (names.size() > shown) text += ", ... and " + std::to_string(names.size() - shown) + " more";
    return text;
}

}  // namespace text
