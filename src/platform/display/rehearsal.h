// A first drawing that nobody sees, made while the game is still starting.
#pragma once

#include <SDL.h>

namespace solvane {

// Draws a few pixels in each of the ways that pictures are drawn, so that the GL driver compiles what it needs for
// them now rather than during the first real drawing, which covers these pixels. Returns once the driver is done.
void rehearse(SDL_Window* window);

}  // namespace solvane
