// What the parts of one xacro expansion share: the scopes of properties and macros, where
// the nodes being expanded come from (for messages), the files read, the counts held to the
// limits, and the output document. Internal to the xacro library.
#pragma once

#include <tinyxml2.h>

#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "files/input_files.h"
#include "xacro/expand.h"
#include "xacro/expression.h"

namespace xacro::detail {

// Where the nodes being expanded come from: their file, and how that file's nodes came to
// be expanded here (a macro's body, an included file), for the chain of a message.
struct origin {
    std::string file;
    std::string folder;     // for relative includes, load_yaml and $(dirname)
    std::string how;        // "in macro 'arm' called at F:L", "included from F:L"; "" at the top
    bool included = false;  // the top file or an include: what an include cycle is made of
    files::identity id;     // when included
    const origin* up = nullptr;
};

struct scope;

// A property: text evaluated when first used (lazily, in the scope that holds it), a value
// already computed, or a block of XML.
struct property {
    std::string text;
    value val;
    bool evaluated = false;
    bool evaluating = false;  // being evaluated: a use now is a circular definition
    // A block property's element (its children are the block, expanded where inserted).
    const tinyxml2::XMLElement* block = nullptr;
    // A macro's block parameter: output already expanded in the caller, copied where
    // inserted; the element itself (*name) or only its children (**name).
    const tinyxml2::XMLElement* expanded = nullptr;
    bool children_only = false;
    const origin* at = nullptr;
    int line = 0;
};

struct macro_param {
    std::string name;
    int block = 0;  // 1 for *name (one element), 2 for **name (an element's children)
    bool has_default = false;
    bool inherit = false;  // name:=^ or name:=^|default: the value of name where the macro is called
    std::string default_text;
};

struct macro_def {
    std::string name;
    std::vector<macro_param> params;
    const tinyxml2::XMLElement* body = nullptr;
    const origin* at = nullptr;
    scope* home = nullptr;  // the namespace the macro was defined in, if any
};

// A table of properties and macros. A macro call's table has the caller's as its parent
// (xacro scopes dynamically); an include with ns= has a table of its own, reachable from
// the including table by its name.
struct scope {
    scope* parent = nullptr;
    scope* also = nullptr;  // a namespaced macro's namespace, searched after the table itself
    bool is_namespace = false;
    std::map<std::string, property> properties;
    std::map<std::string, const macro_def*> macros;
    std::map<std::string, scope*> namespaces;
};

struct state {
    state(const expansion_options& o, expansion& r) : options(o), result(r) {}
    const expansion_options& options;
    expansion& result;
    std::chrono::steady_clock::time_point deadline;

    // Everything below lives as long as the expansion: macros and blocks point into the
    // documents read, scopes and origins point at one another.
    std::vector<std::unique_ptr<tinyxml2::XMLDocument>> documents;
    std::map<files::identity, const tinyxml2::XMLDocument*> parsed;
    std::vector<std::unique_ptr<scope>> scopes;
    std::vector<std::unique_ptr<origin>> origins;
    std::vector<std::unique_ptr<macro_def>> macros;

    std::map<std::string, std::string> arg_values;  // the command line's, then declared defaults
    std::set<std::string> declared;                 // the names of result.args
    std::size_t macro_calls = 0;
    std::size_t files = 0;
    std::size_t elements = 0;
    std::size_t output_bytes = 0;
    int nesting = 0;     // macro calls, includes and block insertions inside one another
    int lazy_depth = 0;  // properties being evaluated for one another
    int substitution_depth = 0;

    tinyxml2::XMLDocument out;

    scope* new_scope(scope* parent);
    const origin* new_origin(origin o);
    bool past_deadline() const { return std::chrono::steady_clock::now() > deadline; }
};

// Where an evaluation happens: the table its names are looked up in, and the file and
// line it stands at.
struct place {
    state& st;
    scope* sc;
    const origin* at;
    int line;
};

// "FILE:LINE: what" and the chain of macro calls and includes that led there.
std::string located(const place& p, const std::string& what);

// ---- scopes.cpp ----

// The property name as seen from sc (dotted names through namespaces), or nullptr.
property* find_property(scope* sc, const std::string& name);
property* find_property(scope* sc, const std::string& name, scope*& holder);
// The macro name as seen from sc (dotted names through namespaces), or nullptr.
const macro_def* find_macro(scope* sc, const std::string& name);
// The value of a property, evaluating it (in the table that holds it) when first used.
// why is a message without a location.
bool property_value(state& st, scope* holder, const std::string& name, property& p, value& out, std::string& why);
// The host for an expression evaluated at p: names through p's scope, load_yaml relative to p's file.
expression_host host_at(const place& p);
// A file for load_yaml: read, counted and converted.
bool load_yaml_file(const place& p, const std::string& file, value& out, std::string& why);

// ---- substitution.cpp ----

// Text with ${...} and $(...) substituted. A text that is exactly one ${...} keeps its
// value's type; any other is text. why is a message without a location.
bool eval_text(const place& p, const std::string& text, value& out, std::string& why);
bool eval_string(const place& p, const std::string& text, std::string& out, std::string& why);
// A property's or parameter's value: as eval_text, text then read as xacro reads it (a number when it is one).
bool eval_property(const place& p, const std::string& text, value& out, std::string& why);
// The truth of <xacro:if value>: true/false/1/0 or an expression's value; false with why otherwise.
bool condition_of(const value& v, bool& truth, std::string& why);
// The folder part of a path ("." when there is none) and path made absolute.
std::string folder_of(const std::string& path);
std::string absolute_path(const std::string& path);

// ---- macros.cpp ----

// The parameters of <xacro:macro params="...">.
bool parse_params(const std::string& params, std::vector<macro_param>& out, std::string& why);
// Binds a call's attributes, evaluated where the macro is called, to the macro's parameters
// in body; by_call for <xacro:call macro="...">, whose macro attribute is no parameter.
bool bind_attributes(const place& caller, const macro_def& m, const tinyxml2::XMLElement* call, bool by_call,
                     scope* body, std::string& why);
// Binds the blocks (the element children of blocks, expanded where the macro is called),
// then the defaults and ^ of the parameters not given; refuses parameters left without a value.
bool bind_rest(const place& caller, const macro_def& m, const tinyxml2::XMLElement* blocks, scope* body,
               std::string& why);

}  // namespace xacro::detail
