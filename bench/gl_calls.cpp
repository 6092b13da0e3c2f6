// Wrappers for every GL entry point the viewer's display() calls. Defined in the
// benchmark binary, they take the place of libGL's for the statically linked viewer
// code; each forwards to libGL's own under a gl_call_scope, so that what the GL driver
// allocates inside a call is not counted as the viewer's.
#include <dlfcn.h>
#include <GL/gl.h>

#include "allocation_counter.h"

namespace {
template <typename F>
F real(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}
}  // namespace

// The lookup happens inside the scope too: dlsym may allocate on its first use.
#define QUORVANE_FORWARD(name, params, args)                  \
    extern "C" void name params {                             \
        gl_call_scope scope;                                  \
        static auto const next = real<void(*) params>(#name); \
        next args;                                            \
    }

QUORVANE_FORWARD(glClear, (GLbitfield mask), (mask))
QUORVANE_FORWARD(glMaterialfv, (GLenum face, GLenum name, const GLfloat* values), (face, name, values))
QUORVANE_FORWARD(glMaterialf, (GLenum face, GLenum name, GLfloat value), (face, name, value))
QUORVANE_FORWARD(glPushMatrix, (), ())
QUORVANE_FORWARD(glPopMatrix, (), ())
QUORVANE_FORWARD(glRotatef, (GLfloat angle, GLfloat x, GLfloat y, GLfloat z), (angle, x, y, z))
QUORVANE_FORWARD(glTranslatef, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))
QUORVANE_FORWARD(glBegin, (GLenum mode), (mode))
QUORVANE_FORWARD(glNormal3f, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))
QUORVANE_FORWARD(glVertex3f, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))
QUORVANE_FORWARD(glEnd, (), ())
QUORVANE_FORWARD(glFlush, (), ())
