// One frame of the viewer's scene, drawn offscreen and written as a PNG file.
#pragma once

#include <array>
#include <cstdio>
#include <vector>

struct render_request {
    std::array<int, 3> pose;  // base, joint 1, joint 2, in whole degrees
    int width, height;
};

// Draws the loaded model exactly as the viewer draws its window (init_lighting in the new
// context, then reshape, then display) and writes out_path as an 8-bit RGB
// PNG, through a temporary file. Returns false, with a message on standard output and
// nothing written, if there is no GL context or the file cannot be written.
bool render_png(const render_request& request, const char* out_path);

// Writes 8-bit RGB pixels, rows bottom to top as GL reads them, as a PNG. False if libpng
// fails.
bool write_png(std::FILE* out, const std::vector<unsigned char>& pixels, int width, int height);
