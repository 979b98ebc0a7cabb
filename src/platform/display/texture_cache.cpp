#include "platform/display/texture_cache.h"

#include <algorithm>

namespace solvane {
namespace {

constexpr std::size_t budget = 64 << 20;
constexpr std::size_t bookkeeping = 4 << 10;  // what even the smallest texture costs the driver

uint32_t alphaOf(uint32_t pixel) { return pixel >> 24; }

uint32_t withStraightAlpha(uint32_t pixel) {
  const uint32_t alpha = alphaOf(pixel);
  if (alpha == 0 || alpha == 255) return pixel;
  const auto channel = [&](int shift) { return (pixel >> shift & 0xff) * 255 / alpha << shift; };
  return alpha << 24 | channel(16) | channel(8) | channel(0);
}

}  // namespace

const Texture& TextureCache::get(const Sprite& sprite, double scale, bool silhouette) {
  const void* source = sprite.picture ? static_cast<const void*>(sprite.picture) : sprite.box;
  const Colour& colour = sprite.textColour;
  const Key key{source, scale, silhouette, sprite.caret, colour.r, colour.g, colour.b, sprite.text};
  auto found = textures_.find(key);
  if (found == textures_.end()) {
    Bitmap bitmap = sprite.picture ? rasterise(*sprite.picture, scale)
                                   : rasterise(*sprite.box, sprite.text, colour, sprite.caret, scale);
    if (silhouette) {
      for (uint32_t& pixel : bitmap.pixels) pixel = alphaOf(pixel) * 0x01010101;
    }
    found = textures_.emplace(key, upload(std::move(bitmap))).first;
    bytes_ += found->second.bytes;
  }
  found->second.lastUsed = frame_;
  return found->second;
}

Texture TextureCache::upload(Bitmap bitmap) const {
  Texture texture{.pixels = {1.0 * bitmap.left, 1.0 * bitmap.top, 1.0 * bitmap.left + bitmap.width,
                             1.0 * bitmap.top + bitmap.height},
                  .bytes = bookkeeping};
  auto& pixels = bitmap.pixels;
  if (pixels.empty()) return texture;
  if (std::ranges::adjacent_find(pixels, std::not_equal_to{}) == pixels.end()) {
    bitmap.width = bitmap.height = 1;  // one colour throughout
    pixels.resize(1);
  }
  if (!premultiplied_) std::ranges::transform(pixels, pixels.begin(), withStraightAlpha);

  texture.opaque = std::ranges::all_of(pixels, [](uint32_t pixel) { return alphaOf(pixel) == 255; });
  texture.bytes += pixels.size() * sizeof(uint32_t);
  texture.image.reset(
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, bitmap.width, bitmap.height));
  if (texture.image) {
    SDL_UpdateTexture(texture.image.get(), nullptr, pixels.data(), bitmap.width * 4);
    SDL_SetTextureScaleMode(texture.image.get(), SDL_ScaleModeLinear);
  }
  return texture;
}

void TextureCache::endFrame() {
  if (bytes_ > budget) {
    std::vector<decltype(textures_)::iterator> byAge;
    for (auto entry = textures_.begin(); entry != textures_.end(); ++entry) byAge.push_back(entry);
    std::ranges::sort(byAge, {}, [](const auto& entry) { return entry->second.lastUsed; });
    for (const auto& entry : byAge) {
      if (bytes_ <= budget * 3 / 4 || entry->second.lastUsed == frame_) break;
      bytes_ -= entry->second.bytes;
      textures_.erase(entry);
    }
  }
  ++frame_;
}

void TextureCache::clear() {
  textures_.clear();
  bytes_ = 0;
}

}  // namespace solvane
