// Reads the numbers of a model file one white-space separated token at a time, keeping
// the line of each token so that a refused file can point at the offending number.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>

constexpr int max_token_length = 127;

struct number_reader {
    std::FILE* fp;
    int line;                                      // line of the next character to be read
    int last_line;                                 // line of the last character read, for a file that ends early
    std::array<char, max_token_length + 1> token;  // the last token, cut to fit
    int token_line;
    int token_length;  // bytes kept in token (a NUL byte of the file's own may be among them)
    int read_errno;    // errno of a read that failed, for read_error
};

// end_of_file is the true end of the file; read_error a read the system refused, at the
// line reader.line, which must not be mistaken for a file that ends early.
enum class number_status {
    ok,
    end_of_file,
    read_error,
    too_long,
    malformed,
    out_of_range
};

void start_number_reader(number_reader& reader, std::FILE* fp);

// The last token, or its first max_chars bytes, fit to show a person: bytes that are not
// printable ASCII (a NUL, a terminal escape) are shown as \xNN, never passed through.
void printable_token(const number_reader& reader, int max_chars, char* out, std::size_t out_size);

// A whole token converted in full as a decimal int32, as "%d" would read it.
number_status read_int32(number_reader& reader, std::int32_t& value);

// A whole token converted in full as a float, as "%f" would read it, and finite.
number_status read_float(number_reader& reader, float& value);
