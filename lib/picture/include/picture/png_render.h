// One frame of the viewer's scene, drawn offscreen, and pixels written as a PNG file.
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace picture {

struct render_request {
    std::array<int, 3> pose;  // base, joint 1, joint 2, in whole degrees
    int width, height;
};

// Draws the loaded model exactly as the viewer draws its window (init_lighting in a new
// offscreen context, then reshape, then display) and reads its pixels back: 8-bit RGB,
// rows bottom to top. False, with the reason, if no GL context can be made.
bool render_pixels(const render_request& request, std::vector<unsigned char>& pixels, std::string& why);

// Writes 8-bit RGB pixels, rows bottom to top as GL reads them, as a PNG. False if libpng
// fails.
bool write_png(std::FILE* out, const std::vector<unsigned char>& pixels, int width, int height);

}  // namespace picture
