// The syntax tree of one ${...} expression, and its parser: Python's expression grammar
// (conditional expressions, or/and/not, chained comparisons, the arithmetic and bitwise
// operators, unary signs, **, calls, indexing, slicing, attributes, list, tuple and dict
// displays, literals). Chains of one operator are kept flat, so that a long sum is a
// loop rather than a deep tree; only brackets and prefix operators nest, and they are
// counted against max_depth.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "xacro/expression.h"
#include "xacro/python_ops.h"

namespace xacro {
namespace detail {

struct node;
using node_ptr = std::unique_ptr<node>;

struct trailer {
    enum class kind {
        attribute,
        index,
        slice,
        call
    } type = kind::index;
    std::string name;            // attribute
    std::vector<node_ptr> args;  // index: one; slice: three, null where left out; call: the arguments
    std::size_t column = 0;
};

struct node {
    enum class kind {
        literal,      // value
        name,         // name
        list,         // operands: the items (tuples are lists here)
        dict,         // operands: key, value, key, value...
        chain,        // operands joined left to right by ops
        compare,      // operands joined by comparisons, a < b < c
        all_of,       // and
        any_of,       // or
        negation,     // not: operands[0]
        prefix,       // -x, +x, ~x: sign, operands[0]
        power,        // operands[0] ** operands[1]
        conditional,  // operands[0] if operands[1] else operands[2]
        postfix       // operands[0] followed by trailers
    } type = kind::literal;
    std::size_t column = 0;
    value literal;
    std::string name;
    std::vector<node_ptr> operands;
    std::vector<binary_op> ops;
    std::vector<compare_op> comparisons;
    unary_op sign = unary_op::neg;
    std::vector<trailer> trailers;
};

// The tree of text, or false with why ("invalid syntax near ')' (column 4)", or the bound passed).
bool parse_expression(const std::string& text, const expression_limits& limits, node_ptr& out, std::string& why);

}  // namespace detail
}  // namespace xacro
