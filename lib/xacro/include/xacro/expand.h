// A xacro file expanded as xacro expands it: properties, macros, includes, conditionals,
// arguments and ${...} / $(...) substitutions, giving the URDF text the import reads and
// the `xacro` command writes. The XML is read with TinyXML2 through the xml library, files
// through the files library; nothing here prints.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "xacro/expression.h"

namespace xacro {

// Bounds on one expansion, far past any vendor description's, each refused in one line
// that names it.
struct expansion_limits {
    int max_depth = 100;                       // macro calls and includes inside one another
    std::size_t max_macro_calls = 100000;      // macro calls in all
    std::size_t max_output_bytes = 64u << 20;  // the expanded document, as text
    std::size_t max_elements = 1000000;        // elements of the expanded document
    std::size_t max_files = 1000;              // files included or loaded as YAML
    std::size_t max_file_bytes = 64u << 20;    // one file included or loaded
    double max_seconds = 30.0;                 // the whole expansion
    expression_limits expressions;
};

struct expansion_options {
    // NAME:=VALUE from the command line, for <xacro:arg> and $(arg NAME).
    std::map<std::string, std::string> args;
    // $(find PKG): the folder of package PKG, or false with why (the package search the
    // import uses for package:// meshes).
    std::function<bool(const std::string& package, std::string& folder, std::string& why)> find_package;
    // $(env VAR) and $(optenv VAR ...): the variable, or false when it is not set.
    std::function<bool(const std::string& name, std::string& out)> environment;
    expansion_limits limits;
};

// An argument the file declares (<xacro:arg>), in the order first met.
struct declared_arg {
    std::string name;
    bool has_default = false;
    std::string default_value;
    std::string file;  // where it is declared
    int line = 0;
};

struct expansion {
    bool done = false;
    bool cannot_open = false;  // the top file could not be opened (why is the system's reason)
    std::string text;          // the URDF, when done
    // When not done: one line, "FILE:LINE: what went wrong", then the chain that led
    // there ("in macro 'arm' called at FILE:LINE", "included from FILE:LINE").
    std::string why;
    std::vector<std::string> files_read;  // every file read besides the top one: includes, YAML
    std::vector<declared_arg> args;       // the arguments met, done or not
};

// Expands the file at path.
expansion expand_file(const std::string& path, const expansion_options& options);

}  // namespace xacro
