// Reads a model file into the robot store, checking it first so that the viewer never
// follows a reference outside the tables.
#pragma once

#include <cerrno>
#include <cstdio>

#include "model/problem_report.h"

// Reads and checks the model. On success the store holds the model and the result is
// true. On failure the store is left empty, error says why, and the result is false.
// Never exits: tools and tests call it to learn what is wrong.
bool load_model(const char* filename, load_error& error);

// Opens a model file for reading, or returns null with errno saying why: EISDIR for a
// folder, which would otherwise open and read as empty, and not_a_regular_file for a
// FIFO, a device or a socket, which could keep the reader waiting or reading for ever.
std::FILE* open_model_file(const char* filename);
constexpr int not_a_regular_file = ENODEV;

// The same, from a stream opened for reading (left open). Every problem found also goes
// to sink, if given: after a problem in what drawing would follow, reading goes on, so a
// file read to its end reports all of them; error keeps the first.
bool load_model_stream(std::FILE* fp, load_error& error, problem_sink sink = nullptr, void* context = nullptr);

// Writes the one line the viewer prints for a refused or unopenable model file.
void print_load_error(const char* filename, const load_error& error);

// The viewer's reader: loads the model or prints why not and ends the process with 1.
void read_model(const char* filename);
