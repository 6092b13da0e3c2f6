// Python's ways with the evaluator's values, shared by the files of the evaluator: type
// names for messages, repr() of strings and floats, the number parsing of int() and
// float(), and the budget one evaluation spends.
#pragma once

#include <cstdint>
#include <string>

#include "xacro/expression.h"

namespace xacro {
namespace detail {

// The name Python gives the value's type in messages: 'NoneType', 'int', 'str'...
const char* type_name(const value& v);
// repr(): strings quoted as Python quotes them, everything else as text_of writes it.
std::string repr_of(const value& v);
// repr() of a float: the shortest digits that read back the same, Python's layout.
std::string float_repr(double d);
// int(text) and float(text) of Python 3 on a string: surrounding whitespace allowed,
// underscores only between digits. False when Python would raise; int also false past 64 bits
// (with overflow set).
bool parse_int_text(const std::string& text, std::int64_t& out, bool& overflow);
bool parse_float_text(const std::string& text, double& out);
// The length text_of would give v, counted no further than cap: cap + 1 when longer, so
// that a list holding one long list many times is measured without being written.
std::size_t written_size(const value& v, std::size_t cap);
// Numbers as Python mixes them: bools count as ints.
bool is_number(const value& v);
bool is_integral(const value& v);     // bool or int
double as_double(const value& v);     // of a number
std::int64_t as_int(const value& v);  // of a bool or int

// What one evaluation may still spend, and the first refusal met.
struct budget {
    const expression_limits& limits;
    std::int64_t steps = 0;
    std::string why;

    explicit budget(const expression_limits& l) : limits(l) {}
    // Spends n steps; false, with why naming the bound, once past max_steps.
    bool spend(std::int64_t n);
    bool fail(std::string message) {
        if (why.empty()) why = std::move(message);
        return false;
    }
};

}  // namespace detail
}  // namespace xacro
