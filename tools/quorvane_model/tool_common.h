// What every command of quorvane-model shares: exit statuses, the one way a failure of
// the tool itself is reported, command-line value parsing, the checks of -o, and loading
// a model with the viewer's reader.
#pragma once

#include <array>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "check/diagnostics.h"
#include "command.h"
#include "output_file.h"

namespace quorvane_model {

using check::diagnostics;

constexpr int status_ok = 0;       // done; the viewer loads the file
constexpr int status_refused = 1;  // the input is refused, or a file cannot be read or written
constexpr int status_usage = 2;    // a wrong command line

// A wrong command line: the message and where to read more, on standard error.
int usage_error(const command& c, const std::string& what);

// A failure of the tool itself (a file it cannot open or write, no GL context): one line
// on standard error, "quorvane-model: " first. What a command finds wrong in a model or
// mesh is a diagnostic instead, on standard output.
[[gnu::format(printf, 1, 2)]] void tool_failure(const char* format, ...);

// Decimal numbers separated by commas, finite, the whole text and nothing else.
template <std::size_t N>
bool parse_reals(const std::string& text, std::array<double, N>& out);

// Whole numbers separated by sep, each within [low, high], the whole text and nothing else.
template <std::size_t N>
bool parse_whole_numbers(const std::string& text, char sep, long long low, long long high,
                         std::array<long long, N>& out);

// -o's handler for every command: it takes a file name.
option_handler output_name(const char*& out);

// The checks of every command's -o, each status_ok or the usage error's status: it is
// given ("-o OUT.png is required", in the option's own words), and it names no input and
// nothing but a file (output_file.h).
int output_required(const command& c, const char* out);
int output_allowed(const command& c, const char* out, const std::vector<input_file>& inputs);
int check_output(const command& c, const char* out, const std::vector<input_file>& inputs);

// Writes out through a temporary file, the one way every command writes its result:
// write fills the file (false, with why, if it cannot); then ready, if given, sees the
// finished temporary file before it is put in place (it may check it and report, and
// false stops the write, having said why). status_ok once out is in place, else
// status_refused with nothing left behind.
using output_writer = std::function<bool(std::FILE* fp, std::string& why)>;
int write_output(const std::string& out, const output_writer& write,
                 const std::function<bool(const std::string& temporary)>& ready = {});

// Loads file with the viewer's reader into the store, gathering every error in d. If it
// cannot be opened, says so as a tool failure. Returns false if refused or not opened.
bool load_for_tool(const char* file, diagnostics& d, bool print_errors);

extern template bool parse_reals<1>(const std::string&, std::array<double, 1>&);
extern template bool parse_reals<3>(const std::string&, std::array<double, 3>&);
extern template bool parse_whole_numbers<2>(const std::string&, char, long long, long long, std::array<long long, 2>&);
extern template bool parse_whole_numbers<3>(const std::string&, char, long long, long long, std::array<long long, 3>&);

}  // namespace quorvane_model
