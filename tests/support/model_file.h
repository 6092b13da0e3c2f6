// Writes model text given in a test to a file, for the reader to open by name.
#pragma once

#include <string>

// Returns the path of a fresh file holding text. Each call gets its own file.
std::string write_model_file(const std::string& text);

// Loads text through the reader; returns "" on success, else the viewer's one-line
// message for it with the path replaced by "robot.dat".
std::string load_model_text(const std::string& text);
