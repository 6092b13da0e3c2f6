// Offscreen rendering with the viewer's own scene code, and PNG output through libpng.
#include "png_render.h"

#include <GL/gl.h>
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "model/robot_store.h"
#include "offscreen_gl.h"
#include "output_file.h"
#include "render/camera.h"
#include "render/lighting.h"
#include "render/scene.h"
#include "tool_common.h"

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
    for (int y = height - 1; y >= 0; --y)
        png_write_row(png, pixels.data() + static_cast<std::size_t>(y) * row_bytes);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool render_png(const render_request& request, const char* out_path) {
    std::string why;
    if (!make_offscreen_gl(request.width, request.height, why)) {
        tool_failure("%s: no offscreen OpenGL context could be made: %s", out_path, why.c_str());
        return false;
    }
    init_lighting();  // as the viewer does once its window exists
    reshape(request.width, request.height);  // as GLUT does when the window first shows
    base_angle = request.pose[0];
    joint1_angle = request.pose[1];
    joint2_angle = request.pose[2];
    display();
    glFinish();

    std::vector<unsigned char> pixels(static_cast<std::size_t>(request.width) * static_cast<std::size_t>(request.height) * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, request.width, request.height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());

    output_file png;
    if (!open_output(out_path, png, why)) {
        tool_failure("%s: cannot write: %s", out_path, why.c_str());
        return false;
    }
    if (!write_png(png.fp, pixels, request.width, request.height)) {
        abandon_output(png);
        tool_failure("%s: cannot write: libpng failed", out_path);
        return false;
    }
    if (commit_output(png, why)) return true;
    tool_failure("%s: cannot write: %s", out_path, why.c_str());
    return false;
}
