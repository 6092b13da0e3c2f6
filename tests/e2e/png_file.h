// Reads and writes 8-bit RGB PNG files, rows from the top, as captured windows are held.
#pragma once

#include <string>

#include "rgb_image.h"

// Each throws std::runtime_error, with libpng's message, if the file cannot be written or read.
void write_png(const rgb_image& image, const std::string& path);
rgb_image read_png(const std::string& path);  // any PNG, converted to 8-bit RGB
