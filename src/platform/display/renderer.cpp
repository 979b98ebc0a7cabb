#include "platform/display/renderer.h"

#include <stdexcept>
#include <utility>

#include <fmt/core.h>

#include "platform/assets/pictures.h"

namespace solvane {
namespace {

constexpr SDL_Color letterbox{0x3a, 0x2a, 0x4d, 0xff};

SDL_BlendMode premultipliedBlend(SDL_BlendFactor behind) {
  return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, behind, SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE, behind,
                                    SDL_BLENDOPERATION_ADD);
}

SDL_Renderer* createRenderer(SDL_Window* window) {
  SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
  if (!renderer) throw std::runtime_error(fmt::format("cannot draw in the window: {}", SDL_GetError()));
  return renderer;
}

Uint8 toByte(double fraction) { return static_cast<Uint8>(std::lround(std::clamp(fraction, 0.0, 1.0) * 255)); }

}  // namespace

Renderer::Renderer(SDL_Window* window)
    : renderer_(createRenderer(window)),
      premultiplied_(SDL_SetRenderDrawBlendMode(renderer_.get(), premultipliedBlend(SDL_BLENDFACTOR_ONE)) == 0),
      cache_(renderer_.get(), premultiplied_) {}

Matrix Renderer::view() const {
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer_.get(), &width, &height);
  // In steps that make both sides of the stage a whole number of pixels.
  constexpr double steps = 160;
  const double scale =
      std::max(1.0, std::floor(std::min(width / stageWidth, height / stageHeight) * steps + 1e-9)) / steps;
  return {
      scale, 0, 0, scale, std::floor((width - stageWidth * scale) / 2), std::floor((height - stageHeight * scale) / 2)};
}

void Renderer::draw(const Scene& scene) {
  const Matrix before = std::exchange(view_, view());
  if (before.a != view_.a) cache_.clear();

  crop_ = {};
  SDL_RenderSetClipRect(renderer_.get(), nullptr);
  SDL_SetRenderDrawColor(renderer_.get(), letterbox.r, letterbox.g, letterbox.b, letterbox.a);
  SDL_RenderClear(renderer_.get());

  // Nothing behind the foremost backdrop can be seen.
  auto first = scene.end();
  while (first != scene.begin() && !coversStage(*--first)) {
  }
  for (auto sprite = first; sprite != scene.end(); ++sprite) draw(*sprite);
  cache_.endFrame();
}

// What rests at one size is rasterised at just that; what zooms shares a few sizes, half an octave apart.
double Renderer::rasterScale(const Sprite& sprite) const {
  if (!sprite.zooming) return view_.a * sprite.scale;
  const double halfOctaves = std::ceil(2 * std::log2(sprite.scale) - 0.15);
  return view_.a * std::exp2(std::clamp(halfOctaves, -4.0, 4.0) / 2);
}

bool Renderer::coversStage(const Sprite& sprite) {
  const auto covers = [](const Rect& box) {
    return box.left <= 0.01 && box.top <= 0.01 && box.right >= stageWidth - 0.01 && box.bottom >= stageHeight - 0.01;
  };
  if (!sprite.picture || sprite.alpha < 1 || sprite.additive || sprite.toStage.b != 0) return false;
  if (!covers(sprite.crop) || !covers(sprite.toStage * sprite.picture->bounds())) return false;
  const double scale = rasterScale(sprite);
  const Texture& texture = cache_.get(sprite, scale, false);
  return texture.opaque && covers(sprite.toStage * Matrix{1 / scale, 0, 0, 1 / scale} * texture.pixels);
}

void Renderer::draw(const Sprite& sprite) {
  if (sprite.picture && !(sprite.toStage * sprite.picture->bounds()).overlaps(sprite.crop)) return;
  const double scale = rasterScale(sprite);
  const Texture& texture = cache_.get(sprite, scale, false);
  Matrix toWindow = view_ * sprite.toStage * Matrix{1 / scale, 0, 0, 1 / scale};
  if (!sprite.moving) toWindow.tx = std::round(toWindow.tx), toWindow.ty = std::round(toWindow.ty);

  setCrop(sprite.crop);
  const Blend blend = sprite.additive ? Blend::add : texture.opaque && sprite.alpha >= 1 ? Blend::replace : Blend::over;
  // A tint dims the picture and adds the rest as light, in the picture's own shape.
  const double kept = 1 - sprite.tint.amount;
  drawQuad(texture, toWindow, {kept, kept, kept}, sprite.alpha, blend);
  if (sprite.tint.amount > 0) {
    drawQuad(cache_.get(sprite, scale, true), toWindow, sprite.tint.colour, sprite.alpha * sprite.tint.amount,
             Blend::add);
  }
}

void Renderer::drawQuad(const Texture& texture, const Matrix& toWindow, Colour colour, double alpha, Blend blend) {
  SDL_Texture* image = texture.image.get();
  if (!image) return;
  SDL_BlendMode mode = blend == Blend::add ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
  if (premultiplied_) {
    mode = premultipliedBlend(blend == Blend::add ? SDL_BLENDFACTOR_ONE : SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA);
    colour = Colour{}.mixedWith(colour, alpha);
  }
  SDL_SetTextureBlendMode(image, blend == Blend::replace ? SDL_BLENDMODE_NONE : mode);

  const SDL_Color modulation{toByte(colour.r), toByte(colour.g), toByte(colour.b), toByte(alpha)};
  const auto corner = [&](float u, float v) {
    const Rect& box = texture.pixels;
    const Point at = toWindow * Point{box.left + u * box.width(), box.top + v * box.height()};
    return SDL_Vertex{{static_cast<float>(at.x), static_cast<float>(at.y)}, modulation, {u, v}};
  };
  const SDL_Vertex corners[] = {corner(0, 0), corner(1, 0), corner(0, 1), corner(1, 1)};
  constexpr int triangles[] = {0, 1, 2, 1, 3, 2};
  SDL_RenderGeometry(renderer_.get(), image, corners, std::ssize(corners), triangles, std::ssize(triangles));
}

void Renderer::setCrop(const Rect& crop) {
  const Rect box = view_ * crop;
  const auto whole = [](double pixels) { return static_cast<int>(std::lround(pixels)); };
  const SDL_Rect wanted{whole(box.left), whole(box.top), whole(box.right) - whole(box.left),
                        whole(box.bottom) - whole(box.top)};
  if (SDL_RectEquals(&wanted, &crop_)) return;
  crop_ = wanted;
  SDL_RenderSetClipRect(renderer_.get(), &crop_);
}

Bitmap Renderer::readPixels(int width, int height) const {
  Bitmap bitmap{.width = width, .height = height};
  bitmap.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  const SDL_Rect area{0, 0, width, height};
  SDL_RenderReadPixels(renderer_.get(), &area, SDL_PIXELFORMAT_ARGB8888, bitmap.pixels.data(), width * 4);
  for (uint32_t& pixel : bitmap.pixels) pixel |= 0xff000000;
  return bitmap;
}

}  // namespace solvane
