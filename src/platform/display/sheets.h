// Small pictures share a few large textures, the sheets, so that a frame is drawn in a few long runs of one texture
// rather than in hundreds of calls, each of which costs the software renderer more than the pixels it covers.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <SDL.h>

#include "platform/display/shelves.h"
#include "platform/owned.h"

namespace solvane {

class Sheets {
public:
  static constexpr int side = 2048;  // of a sheet, in pixels

  // Whether a picture of that size goes on a sheet: the large ones are few in a frame, and have textures of their own.
  static bool takes(int width, int height);

  // A picture's room on a sheet: its pixels at (x, y), with a pixel more all round.
  struct Place {
    SDL_Texture* sheet = nullptr;
    int x = 0, y = 0, width = 0, height = 0;
  };

  // All are made at once: making one costs the software driver as much as a whole drawing, a stutter in whatever
  // frame first fills the one before.
  Sheets(SDL_Renderer* renderer, int mostSheets);

  // A picture's pixels as a sheet holds them: framed by its edge rows and columns once more and the corners, so that
  // a filtered drawing is as it would be from a texture of its own. Made on any thread.
  static std::vector<uint32_t> framed(std::span<const uint32_t> pixels, int width, int height);

  // Room for a picture of that size within its frame, and the framed pixels put there. None if it does not fit.
  std::optional<Place> put(const uint32_t* framed, int width, int height);
  void free(const Place& place);
  // Makes them all anew, empty, as after the graphics device has lost its textures.
  void clear();
  // Of those that hold a picture.
  std::size_t inUse() const;

private:
  static constexpr int longest = side / 4, largest = longest * longest;  // of the pictures a sheet takes

  struct Sheet {
    Owned<SDL_Texture, SDL_DestroyTexture> texture;
    Shelves shelves{side};
  };

  std::optional<Place> take(int width, int height);
  SDL_Texture* make() const;

  SDL_Renderer* renderer_;
  std::vector<Sheet> sheets_;
};

}  // namespace solvane
