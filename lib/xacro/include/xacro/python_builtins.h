// The names an expression finds without being told them: math's constants and functions
// (at the top level, as xacro puts them there, and under math.), the few Python builtins
// xacro allows, and the methods of strings, lists and dictionaries.
#pragma once

#include <string>
#include <vector>

#include "xacro/python_values.h"

namespace xacro {
namespace detail {

// pi, e, tau, inf, nan.
bool math_constant(const std::string& name, value& out);
// A function of math (sin, sqrt, floor...).
bool math_function(const std::string& name);
// A function known at the top level: math's, and abs, min, max, int, float, str, bool,
// len, round, sum, list, any, all, repr.
bool builtin_function(const std::string& name);
bool call_function(const std::string& name, const std::vector<value>& args, budget& spent, value& out);
// A method of the value's type: str.startswith, dict.get, list.index...
bool has_method(const value& self, const std::string& name);
bool call_method(const value& self, const std::string& name, const std::vector<value>& args, budget& spent, value& out);

}  // namespace detail
}  // namespace xacro
