// The yardstick for the game's drawing: the same scene drawn the plainest way the library allows, every picture from a
// texture of its own, filtered and blended, back to front, each frame whole. How long that takes says how fast this
// machine draws, which the game's own figures are read against.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <SDL.h>

#include "platform/display/scene.h"
#include "platform/owned.h"

namespace solvane::drive {

class BareDrawing {
public:
  // In a hidden window of its own, beside the game's; the game's drawing must be open already.
  BareDrawing(int width, int height);

  // Draws the scene, and returns the microseconds from the first call to the finished pixels. The textures it lacks
  // are made first, outside that time.
  int64_t draw(const Scene& scene);

private:
  struct Made {
    Owned<SDL_Texture, SDL_DestroyTexture> texture;
    Rect pixels;       // what it covers, from the sprite's origin, in its own pixels
    double scale = 1;  // its pixels to the sprite's unit
    bool used = false;
  };
  using Key = std::tuple<const void*, std::string, double, double, double, bool, double>;  // what and how it shows

  Made& made(const Sprite& sprite);

  double scale_;  // window pixels to the stage unit
  Owned<SDL_Window, SDL_DestroyWindow> window_;
  Owned<SDL_Renderer, SDL_DestroyRenderer> renderer_;
  std::map<Key, Made> textures_;
};

}  // namespace solvane::drive
