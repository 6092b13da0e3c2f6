// libpng's simplified API: one call writes or reads the whole image.
#include "png_file.h"

#include <png.h>

#include <stdexcept>

// The zeroed struct with its version set is what libpng's simplified API requires. Stride 0 means
// packed rows of width * 3 bytes, top row first, so pixels must hold width * height * 3 bytes.
void write_png(const rgb_image& image, const std::string& path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    if (png_image_write_to_file(&png, path.c_str(), 0, image.pixels.data(), 0, nullptr) == 0)
        throw std::runtime_error("cannot write " + path + ": " + png.message);
}

rgb_image read_png(const std::string& path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0)
        throw std::runtime_error("cannot read " + path + ": " + png.message);
    // Set after begin_read has filled in the file's own format, so that finish_read converts any
    // PNG to 8-bit RGB. PNG_IMAGE_SIZE below sizes the buffer from this format, so the order
    // matters.
    png.format = PNG_FORMAT_RGB;
    rgb_image image{static_cast<int>(png.width), static_cast<int>(png.height),
                    std::vector<std::uint8_t>(PNG_IMAGE_SIZE(png))};
    // Stride 0 again: packed rows, top first, as rgb_image holds them.
    if (png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr) == 0)
        throw std::runtime_error("cannot read " + path + ": " + png.message);
    return image;
}
