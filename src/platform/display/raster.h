// Turns pictures and texts into pixels.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/clips/definition.h"

namespace solvane {

// Premultiplied ARGB pixels, row by row.
struct Bitmap {
  int left = 0, top = 0;  // of the first pixel, from the origin of what is drawn
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
};

// The box around all that the picture draws.
Rect measure(const Picture& picture);

// `scale` is pixels to the unit.
Bitmap rasterise(const Picture& picture, double scale);

// Shrinks, then narrows, the text until it fits its box, and cuts it short only where it would get too small to read.
Bitmap rasterise(const TextBox& box, const std::string& text, Colour colour, bool caret, double scale);

// Throws if the file cannot be written.
void savePng(Bitmap bitmap, const std::filesystem::path& file);

}  // namespace solvane
