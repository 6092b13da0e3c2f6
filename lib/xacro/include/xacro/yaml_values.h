// YAML documents as xacro's expressions see them (yaml-cpp underneath): mappings as
// dictionaries, sequences as lists, scalars as numbers, booleans or strings the way
// Python's YAML loader types them, and the tags !degrees and !radians as angles in radians.
#pragma once

#include <cstddef>
#include <string>

#include "xacro/expression.h"

namespace xacro {

struct yaml_limits {
    std::size_t max_nodes = 200000;     // values in one document, aliases counted each time they are used
    int max_depth = 100;                // nesting of mappings and sequences
    std::size_t max_bytes = 64u << 20;  // text of all scalars, aliases counted each time they are used
};

// The document in text as a value; false with why ("line 3: bad indentation of a mapping entry").
bool yaml_value(const std::string& text, const yaml_limits& limits, value& out, std::string& why);

}  // namespace xacro
