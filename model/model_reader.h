// Reads a model file into the robot store, checking it first so that the viewer never
// follows a reference outside the tables.
#pragma once

#include <array>
#include <cstdio>

constexpr int max_message_length = 255;

struct load_error {
    bool opened;  // false: the file could not be opened at all
    int line;     // line of the offending number (or of the end of an early-ending file)
    std::array<char, max_message_length + 1> text;  // what is wrong, in the author's terms
};

// Reads and checks the model. On success the store holds the model and the result is
// true. On failure the store is left empty, error says why, and the result is false.
// Never exits: tools and tests call it to learn what is wrong.
bool load_model(const char* filename, load_error& error);

// The same, from a stream opened for reading (left open).
bool load_model_stream(std::FILE* fp, load_error& error);

// Writes the one line the viewer prints for a refused or unopenable model file.
void print_load_error(const char* filename, const load_error& error);

// The viewer's reader: loads the model or prints why not and ends the process with 1.
void read_model(const char* filename);
