// Which parts of the window a frame changes, from what it draws and what the frame before it drew.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/geometry.h"

namespace solvane {

// Whole pixels of the window, right and bottom excluded.
struct PixelBox {
  int left = 0, top = 0, right = 0, bottom = 0;

  bool empty() const { return right <= left || bottom <= top; }
  int64_t area() const { return empty() ? 0 : int64_t{right - left} * (bottom - top); }
  PixelBox clippedTo(const PixelBox& other) const;
  bool operator==(const PixelBox&) const = default;
};

// One textured draw, with all that decides its pixels. Two that are equal put the same pixels in the same places.
struct DrawCall {
  uint64_t texture = 0;  // a number given to each texture as it is made, never to another
  Matrix toWindow;
  uint32_t modulation = 0;  // colour and alpha, a byte each
  int blend = 0;
  PixelBox crop;

  PixelBox bounds;  // all it may touch, within the crop; follows from the rest
  PixelBox hides;   // where it covers all behind it, within the crop, if anywhere; follows from the rest

  bool operator==(const DrawCall& other) const;
};

// Boxes that cover every pixel that drawing `now` instead of `before` may change:
// what is drawn anew, what is no longer drawn, and what is drawn in another order. Both are from back to front.
// Where drawing the whole window afresh would cost less than mending the kept frame, that is the one box.
std::vector<PixelBox> damageBetween(const std::vector<DrawCall>& before, const std::vector<DrawCall>& now, int width,
                                    int height);

}  // namespace solvane
