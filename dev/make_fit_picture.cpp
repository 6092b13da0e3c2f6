// Draws meshes beside the model import --fit made of them, for the docs: the meshes as
// they are, grey, on the left; the model's objects on the right; both through the
// viewer's own camera, lights and scene code, offscreen.
//   make_fit_picture OUT.png MODEL.dat MESH...
#include <GL/gl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "geometry/vec3.h"
#include "mesh/mesh_reader.h"
#include "model/model_reader.h"
#include "offscreen/offscreen_gl.h"
#include "picture/png_render.h"
#include "render/camera.h"
#include "render/lighting.h"
#include "render/scene.h"

using namespace geometry;
using namespace mesh;
using namespace offscreen;
using namespace picture;

namespace {

constexpr int side = 400;  // each half of the picture, as the viewer's window

void draw_mesh(const mesh_part& part) {
    glBegin(GL_TRIANGLES);
    for (const auto& t : part.triangles) {
        vec3 a = to_vec3(part.corners[t[0]]), b = to_vec3(part.corners[t[1]]), c = to_vec3(part.corners[t[2]]);
        vec3 n = unit((b - a).cross(c - a));
        glNormal3d(n[0], n[1], n[2]);
        for (const vec3& p : {a, b, c}) glVertex3d(p[0], p[1], p[2]);
    }
    glEnd();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: make_fit_picture OUT.png MODEL.dat MESH...\n");
        return 2;
    }
    load_error error;
    if (!load_model(argv[2], error)) {
        std::fprintf(stderr, "make_fit_picture: %s:%d: %s\n", argv[2], error.line, error.text.data());
        return 1;
    }
    std::string why;
    if (!make_offscreen_gl(2 * side, side, why)) {
        std::fprintf(stderr, "make_fit_picture: %s\n", why.c_str());
        return 1;
    }
    init_lighting();
    reshape(side, side);
    glViewport(side, 0, side, side);
    display();  // the fitted model, on the right (it clears the whole picture first)

    glViewport(0, 0, side, side);
    const GLfloat grey[] = {0.7F, 0.7F, 0.7F, 1.0F};
    glMaterialfv(GL_FRONT, GL_DIFFUSE, grey);
    for (int a = 3; a < argc; ++a) {
        std::vector<mesh_part> parts;
        if (read_mesh_file(argv[a], mesh_detail::whole, parts, why) != mesh_read::read) {
            std::fprintf(stderr, "make_fit_picture: %s: %s\n", argv[a], why.c_str());
            return 1;
        }
        for (const mesh_part& p : parts) draw_mesh(p);
    }
    glFinish();
    std::vector<unsigned char> pixels(static_cast<std::size_t>(2 * side) * side * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 2 * side, side, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    std::FILE* out = std::fopen(argv[1], "wb");
    bool written = out != nullptr && write_png(out, pixels, 2 * side, side);
    if (out != nullptr) written = std::fclose(out) == 0 && written;
    return written ? 0 : 1;
}
