// The floor for one frame: the viewer's GL calls, in the viewer's order, with every
// polygon, normal and constant prepared in advance (see make_frame_arrays.cpp).
#pragma once

// The same lights and depth test as the viewer sets once after its window exists.
void baseline_lighting();

// The same viewport, projection and camera calls as the viewer's reshape, with the
// camera's up vector worked out in advance.
void baseline_reshape(int width, int height);

// The example arm at rest: the same clear, materials, matrix pushes, rotations and
// glBegin / glNormal3f / glVertex3f / glEnd sequence as the viewer's display, then glFlush.
void baseline_display();
