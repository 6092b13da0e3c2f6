// Offscreen rendering with the viewer's own scene code, and PNG output through libpng.
#include "picture/png_render.h"

#include <GL/gl.h>
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "model/robot_store.h"
#include "offscreen/offscreen_gl.h"
#include "render/camera.h"
#include "render/lighting.h"
#include "render/scene.h"

namespace picture {

using namespace offscreen;

// GL rows run bottom to top, PNG rows top to bottom.
bool write_png(std::FILE* out, const std::vector<unsigned char>& pixels, int width, int height) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::size_t row_bytes = static_cast<std::size_t>(width) * 3;
    for (int y = height - 1; y >= 0; --y) png_write_row(png, pixels.data() + static_cast<std::size_t>(y) * row_bytes);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool render_pixels(const render_request& request, std::vector<unsigned char>& pixels, std::string& why) {
    if (!make_offscreen_gl(request.width, request.height, why)) return false;
    init_lighting();                         // as the viewer does once its window exists
    reshape(request.width, request.height);  // as GLUT does when the window first shows
    base_angle = request.pose[0];
    joint1_angle = request.pose[1];
    joint2_angle = request.pose[2];
    display();
    glFinish();

    pixels.assign(static_cast<std::size_t>(request.width) * static_cast<std::size_t>(request.height) * 3, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, request.width, request.height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    return true;
}

}  // namespace picture
