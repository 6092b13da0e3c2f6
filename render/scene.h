// The display handler: one frame of the arm, the base and two links posed by the store's
// joint angles on top of the camera transform that reshape left in the modelview matrix.
#pragma once

// Joint 2's pivot on link 1, in link 1's frame.
constexpr float joint2_pivot_x = 40.0F;

void display();
