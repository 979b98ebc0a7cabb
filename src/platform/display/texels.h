// How the pixels of pictures lie in the driver's textures.
#pragma once

#include <cstdint>
#include <span>

#include <SDL.h>

namespace solvane {

// Red in the lowest byte. The software GL driver takes pixels in this order as they are, and reorders those that
// hold blue there one by one: a large picture took it three times as long to be handed, and ten to be made room for.
constexpr Uint32 texturePixels = SDL_PIXELFORMAT_ABGR8888;

// From the rasteriser's order, blue in the lowest byte, to that of the textures.
inline void toTextureOrder(std::span<uint32_t> pixels) {
  for (uint32_t& pixel : pixels) pixel = (pixel & 0xff00ff00) | (pixel >> 16 & 0xff) | (pixel & 0xff) << 16;
}

}  // namespace solvane
