// What the fuzz targets that make models check of what they make: the solids, written
// as a model file, load in the viewer's reader (and so lie within its tables), and a
// fit's draw no warning from the checker (but for the object count). Any failure aborts,
// naming the target; the survey of each object is handed back for further checks.
#pragma once

#include <vector>

#include "check/model_survey.h"
#include "modelfile/solid_writer.h"

using check::object_summary;
using modelfile::solid;

std::vector<object_summary> check_written_model(const std::vector<solid>& solids, bool fit, const char* target);
