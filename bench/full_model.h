// A model that fills every table to capacity, for timing and counting the reader at its
// largest input.
#pragma once

#include <string>

// MAX_OBJECT objects, each a flat decagon of 10 vertices and 10 edges listed as 5 faces:
// the back face walks the edges' face1 side, the other four walk the front side from
// different start edges. Not a closed solid, but every listed face's walk closes, so the
// viewer loads it. Every face walk is 10 edges long, the reader's longest work per face.
std::string full_model_text();

// Writes it to a fresh file under the system's temporary folder and returns the path.
std::string write_full_model();

// True if the store holds exactly the capacity: every object, face, edge and vertex used.
bool store_is_full();
