// Writes a captured window as an 8-bit RGB PNG file.
#pragma once

#include <string>

#include "rgb_image.h"

// Throws std::runtime_error if the file cannot be written.
void write_png(const rgb_image& image, const std::string& path);
