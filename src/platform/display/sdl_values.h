// The game's values as the drawing library takes them.
#pragma once

#include <algorithm>
#include <cmath>

#include <SDL.h>

#include "platform/geometry.h"

namespace solvane {

// A share from 0 to 1 as a byte of colour or alpha.
inline Uint8 toByte(double fraction) { return static_cast<Uint8>(std::lround(std::clamp(fraction, 0.0, 1.0) * 255)); }

inline SDL_FPoint toFloats(Point point) { return {static_cast<float>(point.x), static_cast<float>(point.y)}; }

// Pixels whose colour is already multiplied by their alpha, laid over what is behind as `behind` says.
inline SDL_BlendMode premultipliedBlend(SDL_BlendFactor behind) {
  return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, behind, SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE, behind,
                                    SDL_BLENDOPERATION_ADD);
}

}  // namespace solvane
