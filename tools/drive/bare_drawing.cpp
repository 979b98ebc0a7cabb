/*
 * Draws a scene with plain SDL calls and times it. draw first has made find or build a texture in
 * textures_ for each sprite that is not foreseen, then starts its clock and draws them in scene
 * order. The used flag ties the two together: made sets it, and the sweep that ends draw clears it
 * or erases the entry, so the cache keeps just what the latest scene used.
 */
#include "bare_drawing.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <iterator>
#include <stdexcept>
#include <utility>

#include <fmt/core.h>

#include "platform/display/sdl_values.h"
#include "platform/display/texture_cache.h"

namespace solvane::drive {
namespace {

template <class T>
T* orThrow(T* made, const char* what) {
  if (!made) throw std::runtime_error(fmt::format("cannot {}: {}", what, SDL_GetError()));
  return made;
}

}  // namespace

// The window has to be declared before the renderer, which is created from it; destruction runs
// the other way, textures first and window last. Width alone sets the scale.
BareDrawing::BareDrawing(int width, int height)
    : scale_(width / stageWidth),
      window_(orThrow(SDL_CreateWindow("", 0, 0, width, height, SDL_WINDOW_HIDDEN), "open a window to draw in")),
      renderer_(orThrow(SDL_CreateRenderer(window_.get(), -1, 0), "draw in a window")) {}

// What zooms is made once at the size it rests at and stretched, as a program that did no more would.
BareDrawing::Made& BareDrawing::made(const Sprite& sprite) {
  // With scale_ 2 and a sprite scale of 1.5 the texture is made at 3, but at 2 while the sprite
  // zooms, so a changing zoom does not need a new texture each frame.
  const double scale = scale_ * (sprite.zooming ? 1 : sprite.scale);
  const void* source = sprite.picture ? static_cast<const void*>(sprite.picture) : sprite.box;
  const Colour& ink = sprite.textColour;
  const Key key{source, sprite.text, ink.r, ink.g, ink.b, sprite.caret, scale};
  const auto [found, isNew] = textures_.try_emplace(key);
  Made& entry = found->second;
  entry.used = true;
  if (!isNew) return entry;

  const Bitmap bitmap = bitmapFor({&sprite, scale});
  entry.pixels = bitmap.extent();
  entry.scale = scale;
  // An empty bitmap leaves the entry without a texture. The entry is still cached, so it is not
  // built again, and draw passes over it.
  if (bitmap.width <= 0 || bitmap.height <= 0) return entry;
  entry.texture.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                        bitmap.width, bitmap.height));
  if (!entry.texture) return entry;
  SDL_UpdateTexture(entry.texture.get(), nullptr, bitmap.pixels.data(), bitmap.width * 4);
  SDL_SetTextureScaleMode(entry.texture.get(), SDL_ScaleModeLinear);
  return entry;
}

int64_t BareDrawing::draw(const Scene& scene) {
  // A std::map never moves its entries, so these pointers survive later insertions. The nulls keep
  // the indices in step with the scene.
  std::vector<const Made*> textures;
  for (const Sprite& sprite : scene) textures.push_back(sprite.foreseen ? nullptr : &made(sprite));
  SDL_RenderFlush(renderer_.get());

  const SDL_BlendMode over = premultipliedBlend(SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA);
  const SDL_BlendMode add = premultipliedBlend(SDL_BLENDFACTOR_ONE);
  const auto start = std::chrono::steady_clock::now();
  SDL_RenderSetClipRect(renderer_.get(), nullptr);
  SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 0xff);
  SDL_RenderClear(renderer_.get());
  const Matrix view{scale_, 0, 0, scale_, 0, 0};
  for (std::size_t i = 0; i < scene.size(); ++i) {
    const Sprite& sprite = scene[i];
    const Made* texture = textures[i];
    if (!texture || !texture->texture) continue;
    const Rect crop = view * sprite.crop;
    const SDL_Rect clip{static_cast<int>(std::lround(crop.left)), static_cast<int>(std::lround(crop.top)),
                        static_cast<int>(std::lround(crop.width())), static_cast<int>(std::lround(crop.height()))};
    const bool wholeStage =
        crop.left <= 0 && crop.top <= 0 && crop.right >= stageWidth * scale_ && crop.bottom >= stageHeight * scale_;
    SDL_RenderSetClipRect(renderer_.get(), wholeStage ? nullptr : &clip);

    // Applied from the right: texture pixels to sprite units, to the stage, to the window. At a
    // texture scale of 3, a corner at pixel 30 is 10 units from the origin.
    const Matrix toWindow = view * sprite.toStage * Matrix{1 / texture->scale, 0, 0, 1 / texture->scale};
    const Rect& p = texture->pixels;
    const auto corners = [&](SDL_Color colour) {
      return std::array<SDL_Vertex, 4>{SDL_Vertex{toFloats(toWindow * Point{p.left, p.top}), colour, {0, 0}},
                                       SDL_Vertex{toFloats(toWindow * Point{p.right, p.top}), colour, {1, 0}},
                                       SDL_Vertex{toFloats(toWindow * Point{p.right, p.bottom}), colour, {1, 1}},
                                       SDL_Vertex{toFloats(toWindow * Point{p.left, p.bottom}), colour, {0, 1}}};
    };
    static constexpr std::array<int, 6> twoTriangles{0, 1, 2, 0, 2, 3};
    const auto drawn = [&](SDL_BlendMode mode, Colour colour, double alpha) {
      SDL_SetTextureBlendMode(texture->texture.get(), mode);
      const auto vertices =
          corners({toByte(colour.r * alpha), toByte(colour.g * alpha), toByte(colour.b * alpha), toByte(alpha)});
      SDL_RenderGeometry(renderer_.get(), texture->texture.get(), vertices.data(), 4, twoTriangles.data(), 6);
    };
    // A tint takes two passes. With amount 0.25 and light 1, the picture is drawn at 0.75 and the
    // tint added at 0.25; the second pass adds, so it does not dim what lies behind again.
    const double kept = (1 - sprite.tint.amount) * sprite.light;
    drawn(sprite.additive ? add : over, {kept, kept, kept}, sprite.alpha);
    if (sprite.tint.amount > 0)
      drawn(add, sprite.tint.colour.mixedWith({}, 1 - sprite.light), sprite.alpha * sprite.tint.amount);
  }
  uint32_t pixel = 0;
  const SDL_Rect first{0, 0, 1, 1};
  // Reading a pixel back makes SDL carry out what it has queued and wait for the result; without
  // it the clock could stop before the drawing was done.
  SDL_RenderReadPixels(renderer_.get(), &first, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
  const auto took = std::chrono::steady_clock::now() - start;

  for (auto entry = textures_.begin(); entry != textures_.end();) {
    // The exchange reads the flag and clears it for the next scene in one step.
    entry = std::exchange(entry->second.used, false) ? std::next(entry) : textures_.erase(entry);
  }
  return std::chrono::round<std::chrono::microseconds>(took).count();
}

}  // namespace solvane::drive
