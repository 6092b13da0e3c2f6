// The reshape handler: viewport, perspective projection and the fixed camera.
#pragma once

#include "view/view_geometry.h"

// Leaves the matrix mode at GL_MODELVIEW holding exactly the camera transform.
void reshape(int width, int height);
