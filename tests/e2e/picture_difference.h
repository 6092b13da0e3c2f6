// How far two pictures of the same size differ, pixel by pixel: for tests that require
// quorvane-model render and the real window to draw the very same picture.
#pragma once

#include <algorithm>
#include <cstdlib>

#include "rgb_image.h"

struct picture_difference {
    int pixels = 0;   // pixels with any channel different
    int largest = 0;  // the largest difference of one channel, 0..255
};

inline picture_difference difference_between(const rgb_image& a, const rgb_image& b) {
    picture_difference result;
    for (std::size_t i = 0; i < a.pixels.size(); i += 3) {
        int most = 0;
        for (std::size_t c = 0; c < 3; ++c) most = std::max(most, std::abs(a.pixels[i + c] - b.pixels[i + c]));
        result.pixels += most > 0 ? 1 : 0;
        result.largest = std::max(result.largest, most);
    }
    return result;
}
