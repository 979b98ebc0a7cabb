/*
 * Sends one small triangle through the window's own renderer in six combinations, three blends by
 * two filterings, then reads a pixel back to wait for the result.
 */
#include "platform/display/rehearsal.h"

#include <array>
#include <cstdint>

#include "platform/display/texels.h"
#include "platform/owned.h"

namespace solvane {
namespace {

// The source factor is one because the colour already carries its alpha. With one minus source
// alpha behind, a source alpha of 0.25 keeps 0.75 of what was there.
SDL_BlendMode premultiplied(SDL_BlendFactor behind) {
  return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, behind, SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE, behind,
                                    SDL_BLENDOPERATION_ADD);
}

}  // namespace

void rehearse(SDL_Window* window) {
  SDL_Renderer* renderer = SDL_GetRenderer(window);
  // The renderer must exist before this call; without one, nothing is drawn.
  if (!renderer) return;
  const Owned<SDL_Texture, SDL_DestroyTexture> image(
      SDL_CreateTexture(renderer, texturePixels, SDL_TEXTUREACCESS_STATIC, 2, 2));
  if (!image) return;
  constexpr std::array<uint32_t, 4> pixels{};
  SDL_UpdateTexture(image.get(), nullptr, pixels.data(), 2 * sizeof(uint32_t));
  constexpr SDL_Color grey{128, 128, 128, 128};
  const std::array<SDL_Vertex, 3> corners{{{{0, 0}, grey, {0, 0}}, {{4, 0}, grey, {1, 0}}, {{0, 4}, grey, {0, 1}}}};
  // Opaque pictures replace what lies behind, the others are laid over it or added to it; each either pixel on pixel
  // or filtered.
  for (const SDL_BlendMode mode :
       {SDL_BLENDMODE_NONE, premultiplied(SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA), premultiplied(SDL_BLENDFACTOR_ONE)}) {
    for (const SDL_ScaleMode scaling : {SDL_ScaleModeNearest, SDL_ScaleModeLinear}) {
      SDL_SetTextureBlendMode(image.get(), mode);
      SDL_SetTextureScaleMode(image.get(), scaling);
      SDL_RenderGeometry(renderer, image.get(), corners.data(), static_cast<int>(corners.size()), nullptr, 0);
      // Filtering belongs to the texture, not to the queued call, so each triangle must go out
      // before the next pass changes it.
      SDL_RenderFlush(renderer);
    }
  }
  // The value read is discarded; reading makes the driver finish first.
  Uint32 pixel = 0;
  const SDL_Rect one{0, 0, 1, 1};
  SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, sizeof pixel);
}

}  // namespace solvane
