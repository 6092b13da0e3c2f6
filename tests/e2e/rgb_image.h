// A captured window: 8-bit red, green and blue per pixel, rows from the top.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

struct rgb_image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 3

    std::array<int, 3> at(int column, int row) const {
        std::size_t i = static_cast<std::size_t>(row * width + column) * 3;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
};
