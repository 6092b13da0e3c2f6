// xacro's ${...} expressions: the subset of Python that robot descriptions use, evaluated
// as xacro evaluates it. Values are Python's (None, bools, ints, floats, strings, lists,
// dictionaries), names are looked up through the caller (properties are the expander's,
// and may be evaluated only when first used), and nothing an expression says can run a
// program or read a file except load_yaml, which the caller resolves and reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace xacro {

struct value;
using value_list = std::vector<value>;
// A dictionary keeps its keys in the order they were written, as Python's does.
using value_dict = std::vector<std::pair<value, value>>;

struct value {
    enum class kind {
        none,
        boolean,
        integer,
        real,
        text,
        list,
        dict
    } type = kind::none;
    bool b = false;
    std::int64_t i = 0;
    double r = 0.0;
    std::string s;
    std::shared_ptr<value_list> items;    // kind::list
    std::shared_ptr<value_dict> entries;  // kind::dict

    static value of_bool(bool v);
    static value of_int(std::int64_t v);
    static value of_real(double v);
    static value of_text(std::string v);
    static value of_list(value_list v);
    static value of_dict(value_dict v);
};

// The value as Python's str() writes it: 2, 0.1, 1e-05, True, [1, 2], {'a': 1}.
std::string text_of(const value& v);
// Python's truth of the value.
bool truth_of(const value& v);

// Bounds on one evaluation, far past any robot description's: a hostile expression is
// refused in one line, never a hang or a memory runaway.
struct expression_limits {
    std::size_t max_length = 100000;   // characters of one expression
    int max_depth = 200;               // nesting of brackets and operators
    std::size_t max_text = 1u << 20;   // bytes of one string value ("a" * 10**9)
    std::size_t max_items = 100000;    // items of one list or dictionary
    std::int64_t max_steps = 1000000;  // operations of one evaluation
};

struct expression_host {
    // The value of a name (a property, an argument of the macro being expanded). A dotted
    // name such as "ns.length" is asked for whole first. Returns false, with why empty, for
    // a name that is not defined; with why set, when finding it failed (a property whose own
    // expression fails).
    std::function<bool(const std::string& name, value& out, std::string& why)> lookup;
    // load_yaml(FILE) and xacro.load_yaml(FILE): the document at file as values, or false with why.
    std::function<bool(const std::string& file, value& out, std::string& why)> load_yaml;
    expression_limits limits;
};

// Evaluates one expression (the text between "${" and "}"). False, with why in words
// ("name 'wheel_radius' is not defined", "division by zero", "invalid syntax near ')'").
bool evaluate(const std::string& expression, const expression_host& host, value& result, std::string& why);

// The value of a text written in a robot description, as xacro takes a property's or an
// argument's text: a number when the whole text is one (" 0.5 " is 0.5), else the text.
value value_of_text(const std::string& text);

}  // namespace xacro
