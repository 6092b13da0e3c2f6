// The WebGL end of the fixed-function layer: a shader pair that takes positions already
// in clip space and colours already lit, so WebGL does only what GL does after lighting:
// clipping, perspective division, the viewport, smooth shading and the depth test.
#include <GLES2/gl2.h>

#include <cstdio>

#include "fixed_function.h"

namespace {

constexpr GLuint position_attribute = 0;
constexpr GLuint color_attribute = 1;

const char* const vertex_shader_source =
    "attribute vec4 clip_position;\n"
    "attribute vec4 color;\n"
    "varying vec4 shade;\n"
    "void main() { gl_Position = clip_position; shade = color; }\n";

const char* const fragment_shader_source =
    "precision mediump float;\n"
    "varying vec4 shade;\n"
    "void main() { gl_FragColor = shade; }\n";

GLuint program = 0;
GLuint buffer = 0;

GLuint compile(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE) std::fprintf(stderr, "WebGL refused a shader of the GL layer\n");
    return shader;
}

// Made on the first draw: the context exists by then, and keeps them for the page's life.
void make_program() {
    program = glCreateProgram();
    glAttachShader(program, compile(GL_VERTEX_SHADER, vertex_shader_source));
    glAttachShader(program, compile(GL_FRAGMENT_SHADER, fragment_shader_source));
    glBindAttribLocation(program, position_attribute, "clip_position");
    glBindAttribLocation(program, color_attribute, "color");
    glLinkProgram(program);
    glGenBuffers(1, &buffer);
}

}  // namespace

void draw_vertices(unsigned int webgl_mode, const float* vertices, int no_vertex) {
    if (program == 0) make_program();
    constexpr GLsizei stride = floats_per_vertex * sizeof(float);
    glUseProgram(program);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, no_vertex * stride, vertices, GL_STREAM_DRAW);
    glVertexAttribPointer(position_attribute, 4, GL_FLOAT, GL_FALSE, stride, nullptr);
    glVertexAttribPointer(color_attribute, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(4 * sizeof(float)));
    glEnableVertexAttribArray(position_attribute);
    glEnableVertexAttribArray(color_attribute);
    glDrawArrays(webgl_mode, 0, no_vertex);
}
