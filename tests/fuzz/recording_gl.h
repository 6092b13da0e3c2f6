// A stand-in for the GL calls that face output makes, for the fuzz target and its replay:
// instead of drawing it checks everything a real GL would be handed, and aborts with a
// message on the first thing that is wrong.
#pragma once

// Forgets any polygon left open, before a new input is drawn.
void reset_recording_gl();

// Polygons completed since the last reset.
int recorded_polygons();

// Aborts unless no polygon is open.
void require_closed_polygons();
