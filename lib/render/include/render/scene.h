// The display handler: one frame of the arm, the base and two links posed by the store's
// joint angles on top of the camera transform that reshape left in the modelview matrix.
#pragma once

#include "view/view_geometry.h"

void display();
