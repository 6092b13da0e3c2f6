// Python's operators on the evaluator's values: arithmetic with Python's int and float
// rules, comparisons, containment, indexing and slicing. Each either gives its result or
// refuses, with Python's words or the bound it would pass, in the budget's why.
#pragma once

#include <cstdint>
#include <string>

#include "xacro/python_values.h"

namespace xacro {
namespace detail {

enum class binary_op {
    add,
    sub,
    mul,
    truediv,
    floordiv,
    mod,
    pow,
    bit_or,
    bit_xor,
    bit_and,
    lshift,
    rshift
};
enum class compare_op {
    lt,
    le,
    gt,
    ge,
    eq,
    ne,
    in,
    not_in,
    is,
    is_not
};
enum class unary_op {
    neg,
    pos,
    invert
};

const char* symbol_of(binary_op op);
bool binary(binary_op op, const value& a, const value& b, budget& spent, value& out);
bool unary(unary_op op, const value& a, budget& spent, value& out);
bool compare(compare_op op, const value& a, const value& b, budget& spent, bool& out);
// a == b as Python tests it: 1 == 1.0 == True, lists item by item, dictionaries by keys.
bool equal(const value& a, const value& b, budget& spent, bool& out);
// container[index]: a list or string by position (negative from the end), a dict by key.
bool subscript(const value& container, const value& index, budget& spent, value& out);
// container[lo:hi:step]; a null bound is left out, as in x[:2].
bool slice(const value& container, const value* lo, const value* hi, const value* step, budget& spent, value& out);
// The entry of d whose key equals key, or nullptr; false when the key cannot be a key.
bool find_key(const value_dict& d, const value& key, budget& spent, const value*& found);
// Refuses a list or dictionary as a dictionary key, as Python does.
bool check_key(const value& key, budget& spent);
// len() of a string counts characters (UTF-8 code points), as Python's does.
std::size_t text_length(const std::string& s);
// Results checked against max_text and max_items before they are built, and paid for.
bool check_text_size(std::size_t bytes, budget& spent);
bool check_list_size(std::size_t items, budget& spent);

}  // namespace detail
}  // namespace xacro
