#include "platform/display/texture_cache.h"

#include <algorithm>
#include <set>

#include <malloc.h>

#include "platform/display/in_parallel.h"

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

Bitmap bitmapFor(const TextureCache::Request& request) {
  const Sprite& sprite = *request.sprite;
  Bitmap bitmap = sprite.picture ? rasterise(*sprite.picture, request.scale)
                                 : rasterise(*sprite.box, sprite.text, sprite.textColour, sprite.caret, request.scale);
  if (request.silhouette) {
    for (uint32_t& pixel : bitmap.pixels) pixel = alphaOf(pixel) * 0x01010101;
  }
  return bitmap;
}

// Without a graphics card every pixel costs, clear or not, so a large picture is drawn as strips that hug its shape.
std::vector<Rect> bandsOf(const Bitmap& bitmap) {
  constexpr int smallest = 80 * 80, bandHeight = 32, smallestGap = 48;
  const auto rect = [&](int left, int top, int right, int bottom) {
    return Rect{1.0 * (bitmap.left + std::max(left, 0)), 1.0 * (bitmap.top + top),
                1.0 * (bitmap.left + std::min(right, bitmap.width)),
                1.0 * (bitmap.top + std::min(bottom, bitmap.height))};
  };
  if (bitmap.width * bitmap.height < smallest) return {rect(0, 0, bitmap.width, bitmap.height)};

  std::vector<Rect> bands;
  for (int top = 0; top < bitmap.height; top += bandHeight) {
    // With a pixel to spare all round, for the filtering.
    std::vector<uint32_t> columns(static_cast<std::size_t>(bitmap.width));
    for (int y = std::max(top - 1, 0); y < std::min(top + bandHeight + 1, bitmap.height); ++y) {
      std::transform(columns.begin(), columns.end(), bitmap.pixels.begin() + std::ptrdiff_t{y} * bitmap.width,
                     columns.begin(), std::bit_or{});
    }
    for (int first = 0; first < bitmap.width; ++first) {
      if (columns[first] == 0) continue;
      int last = first;
      for (int x = first; x < bitmap.width && x - last < smallestGap; ++x) last = columns[x] ? x : last;
      const Rect band = rect(first - 1, top, last + 2, top + bandHeight);
      const bool continues = !bands.empty() && bands.back().left == band.left && bands.back().right == band.right &&
                             bands.back().bottom == band.top;
      continues ? void(bands.back().bottom = band.bottom) : bands.push_back(band);
      first = last;
    }
  }
  return bands;
}

}  // namespace

TextureCache::Key TextureCache::keyOf(const Request& request) {
  const Sprite& sprite = *request.sprite;
  const void* source = sprite.picture ? static_cast<const void*>(sprite.picture) : sprite.box;
  const Colour& colour = sprite.textColour;
  return {source, request.scale, request.silhouette, sprite.caret, colour.r, colour.g, colour.b, sprite.text};
}

void TextureCache::prepare(std::span<const Request> requests) {
  std::set<Key> wanted;
  std::vector<std::pair<Request, Bitmap>> jobs;
  for (const Request& request : requests) {
    const Key key = keyOf(request);
    if (request.sprite->picture && !textures_.contains(key) && wanted.insert(key).second)
      jobs.emplace_back(request, Bitmap{});
  }
  inParallel(jobs, [](auto& job) { job.second = bitmapFor(job.first); });
  for (auto& [request, bitmap] : jobs) upload(keyOf(request), std::move(bitmap));
  // The helpers' scratch memory, and the pixels now handed to the driver, would otherwise stay with the process.
  if (!jobs.empty()) malloc_trim(0);
}

const Texture& TextureCache::get(const Request& request) {
  Key key = keyOf(request);
  const auto found = textures_.find(key);
  Texture& texture = found != textures_.end() ? found->second : upload(std::move(key), bitmapFor(request));
  texture.lastUsed = frame_;
  return texture;
}

Texture& TextureCache::upload(Key key, Bitmap bitmap) {
  Texture& texture = textures_[std::move(key)];
  texture.serial = ++made_;
  texture.pixels = bitmap.extent();
  texture.bands = bandsOf(bitmap);
  auto& pixels = bitmap.pixels;
  if (!pixels.empty() && std::ranges::adjacent_find(pixels, std::not_equal_to{}) == pixels.end()) {
    bitmap.width = bitmap.height = 1;  // one colour throughout
    pixels.resize(1);
  }
  texture.bytes = bookkeeping + pixels.size() * sizeof(uint32_t);
  bytes_ += texture.bytes;
  if (pixels.empty()) return texture;

  if (!premultiplied_) std::ranges::transform(pixels, pixels.begin(), withStraightAlpha);
  texture.opaque = std::ranges::all_of(pixels, [](uint32_t pixel) { return alphaOf(pixel) == 255; });
  texture.image.reset(
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, bitmap.width, bitmap.height));
  if (texture.image) SDL_UpdateTexture(texture.image.get(), nullptr, pixels.data(), bitmap.width * 4);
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
