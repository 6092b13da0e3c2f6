// Follows an object's face list and every listed face's boundary walk exactly as drawing
// will, and reports each reference drawing would need that names no record.
#pragma once

#include "model/problem_report.h"

// Checks object i, whose records are linked in the store. listed marks the face slots
// already reached (shared across objects, cleared by the caller before the first).
void check_references(problem_report& report, int i);
void clear_listed_faces();
