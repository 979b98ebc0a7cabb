#include "platform/display/renderer.h"

#include <stdexcept>
#include <utility>

#include <fmt/core.h>
#include <malloc.h>

#include "platform/assets/pictures.h"
#include "platform/display/in_parallel.h"
#include "platform/display/sdl_values.h"

namespace solvane {
namespace {

constexpr SDL_Color letterbox{0x3a, 0x2a, 0x4d, 0xff};

// The pictures are rasterised on helper threads, each of which would otherwise keep a heap of its own whose freed
// memory others cannot reuse; a few heaps shared between them hold the memory down at no cost in speed. Large blocks,
// a picture's pixels or a texture's, are mapped on their own and given back whole when freed: left to itself, the
// heap raises that bar to the largest block freed so far, and the textures then leave holes in it that smaller
// blocks fill only in part, some twenty megabytes by the end of a tour of the screens. A few megabytes free at the top
// of a heap are kept for the next frame, which would otherwise map them afresh, page by page; each batch of pictures
// trims the heaps anyway.
void keepFewHeaps() {
  constexpr int heaps = 4;
  constexpr int mappedFrom = 1 << 20;
  constexpr int keptFree = 4 << 20;
  mallopt(M_ARENA_MAX, heaps);
  mallopt(M_MMAP_THRESHOLD, mappedFrom);
  mallopt(M_TRIM_THRESHOLD, keptFree);
}

SDL_Renderer* createRenderer(SDL_Window* window) {
  keepFewHeaps();
  SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
  if (!renderer) throw std::runtime_error(fmt::format("cannot draw in the window: {}", SDL_GetError()));
  return renderer;
}

bool liesPixelOnPixel(const Matrix& toWindow) {
  const auto isWhole = [](double value) { return std::abs(value - std::round(value)) < 1e-6; };
  return toWindow.b == 0 && isWhole(toWindow.a) && isWhole(toWindow.d) &&
         std::abs(std::abs(toWindow.a * toWindow.d) - 1) < 1e-6 && isWhole(toWindow.tx) && isWhole(toWindow.ty);
}

// A texture that lies pixel on pixel needs no filtering, which without a graphics card is most of its cost. The
// filtering belongs to the texture, and takes effect at once, so what is drawn with it so far is sent on first.
void setFiltering(SDL_Renderer* renderer, const Texture& texture, const Matrix& toWindow) {
  const SDL_ScaleMode wanted = liesPixelOnPixel(toWindow) ? SDL_ScaleModeNearest : SDL_ScaleModeLinear;
  SDL_ScaleMode mode = wanted;
  SDL_GetTextureScaleMode(texture.image, &mode);
  if (mode == wanted) return;
  SDL_RenderFlush(renderer);
  SDL_SetTextureScaleMode(texture.image, wanted);
}

// The whole pixels within the part of a picture drawn opaque, a pixel in from its edges, which filtering softens.
PixelBox hidden(const Rect& core, const Matrix& toWindow, const PixelBox& crop) {
  if (core.width() <= 0 || toWindow.b != 0 || toWindow.c != 0) return {};
  const Rect box = toWindow * core;
  const PixelBox inside{static_cast<int>(std::ceil(box.left)) + 1, static_cast<int>(std::ceil(box.top)) + 1,
                        static_cast<int>(std::floor(box.right)) - 1, static_cast<int>(std::floor(box.bottom)) - 1};
  const PixelBox hides = inside.clippedTo(crop);
  return hides.empty() ? PixelBox{} : hides;
}

bool coversStageRect(const Rect& box) {
  return box.left <= 0.01 && box.top <= 0.01 && box.right >= stageWidth - 0.01 && box.bottom >= stageHeight - 0.01;
}

// Whether it might hide the whole stage, which its pixels decide.
bool mayCoverStage(const Sprite& sprite) {
  if (!sprite.picture || sprite.alpha < 1 || sprite.additive || sprite.toStage.b != 0) return false;
  return coversStageRect(sprite.crop) && coversStageRect(sprite.toStage * sprite.picture->bounds());
}

}  // namespace

Renderer::Renderer(SDL_Window* window, bool shareTextures)
    : renderer_(createRenderer(window)),
      premultiplied_(SDL_SetRenderDrawBlendMode(renderer_.get(), premultipliedBlend(SDL_BLENDFACTOR_ONE)) == 0),
      cache_(renderer_.get(), premultiplied_, shareTextures) {}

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

  const std::vector<TextureCache::Request> seen = whatCanBeSeen(scene);
  cache_.prepare(seen);
  calls_.clear();
  textures_.clear();
  inMotion_.clear();
  for (const auto& request : seen) plan(*request.sprite, request.scale);
  findHidden();

  int width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer_.get(), &width, &height);
  const bool sameView = !lastCalls_.empty() && before.a == view_.a && before.tx == view_.tx && before.ty == view_.ty;
  std::vector<PixelBox> damage;
  if (sameView) damage = damageBetween(lastCalls_, calls_, width, height);
  int64_t damaged = 0;
  for (const PixelBox& box : damage) damaged += box.area();
  const bool whole = damaged == int64_t{width} * height;

  // Where much changes from frame to frame, drawing it all straight to the window is quickest. Otherwise the frame
  // is drawn, or mended, where it is kept, and copied to the window.
  if (!sameView || whole) {
    kept_ = false;
    drawAll();
  } else if (keepFrame(width, height)) {
    if (std::exchange(kept_, true)) {
      for (const PixelBox& box : damage) drawWithin(box);
    } else {
      drawAll();
    }
    SDL_SetRenderTarget(renderer_.get(), nullptr);
    clip_.reset();
    SDL_RenderSetClipRect(renderer_.get(), nullptr);
    SDL_RenderCopy(renderer_.get(), frame_.get(), nullptr, nullptr);
  } else {
    drawAll();
  }
  std::swap(calls_, lastCalls_);
  cache_.endFrame();
  foresee(scene);
}

// What is foreseen is asked for at the size that it would be rasterised at, as it is posed now; where it moves on to
// another size, the picture made ahead is not used, and the drawing makes its own. What zooms is asked for at its own
// size even where a drawing would make do with one near it: a stand-in is there to have the sizes of what grows made.
void Renderer::foresee(const Scene& scene) {
  std::vector<TextureCache::Request> coming;
  for (const Sprite& sprite : scene) {
    if (!sprite.foreseen) continue;
    const Picture* picture = sprite.picture;
    if (picture && picture->measured() && !(sprite.toStage * picture->bounds()).overlaps(sprite.crop)) continue;
    coming.push_back({&sprite, rasterScale(sprite)});
  }
  cache_.foresee(coming);
}

// Sets the frame that is kept as what is drawn on, made anew if the window has changed size. False if it cannot be.
bool Renderer::keepFrame(int width, int height) {
  int madeWidth = 0, madeHeight = 0;
  if (frame_) SDL_QueryTexture(frame_.get(), nullptr, nullptr, &madeWidth, &madeHeight);
  if (!frame_ || madeWidth != width || madeHeight != height) {
    kept_ = false;
    frame_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height));
    if (!frame_) return false;
    SDL_SetTextureBlendMode(frame_.get(), SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(frame_.get(), SDL_ScaleModeNearest);
  }
  if (SDL_SetRenderTarget(renderer_.get(), frame_.get()) != 0) {
    frame_.reset();
    kept_ = false;
    return false;
  }
  clip_.reset();
  SDL_RenderSetClipRect(renderer_.get(), nullptr);
  return true;
}

void Renderer::drawAll() {
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer_.get(), &width, &height);
  clip_.reset();
  SDL_RenderSetClipRect(renderer_.get(), nullptr);
  SDL_SetRenderDrawColor(renderer_.get(), letterbox.r, letterbox.g, letterbox.b, letterbox.a);
  SDL_RenderClear(renderer_.get());
  for (std::size_t call = 0; call < calls_.size(); ++call) {
    if (!hidden_[call]) issue(call, {0, 0, width, height});
  }
}

// The calls that lie wholly where one in front of them is opaque need not be drawn, and of the others, the largest
// parts that so lie.
void Renderer::findHidden() {
  constexpr int64_t smallest =
      int64_t{32} * 32;  // a hider smaller than this would hide too little to be worth looking at
  hidden_.assign(calls_.size(), false);
  holes_.assign(calls_.size(), {});
  std::vector<PixelBox> inFront;
  for (std::size_t call = calls_.size(); call-- > 0;) {
    const DrawCall& drawn = calls_[call];
    const auto covers = [&](const PixelBox& hider) { return drawn.bounds.clippedTo(hider) == drawn.bounds; };
    hidden_[call] = std::ranges::any_of(inFront, covers);
    if (hidden_[call]) continue;
    auto& holes = holes_[call];
    for (const PixelBox& hider : inFront) {
      PixelBox hole = drawn.bounds.clippedTo(hider);
      if (hole.area() < smallest) continue;
      for (PixelBox& larger : holes) {
        if (hole.area() > larger.area()) std::swap(hole, larger);
      }
    }
    if (drawn.hides.area() >= smallest) inFront.push_back(drawn.hides);
  }
}

// The parts of the bands of a picture drawn upright that lie outside the holes, in the picture's own pixels. Where a
// band is cut, it is at the holes' edges, whole pixels of the window, so that each pixel left is drawn just as before.
void Renderer::cutHoles(const std::vector<Rect>& bands, const Matrix& toWindow,
                        const std::array<PixelBox, mostHoles>& holes) {
  pieces_ = bands;
  for (const PixelBox& hole : holes) {
    if (hole.empty()) continue;
    const Point a = toWindow.undo({1.0 * hole.left, 1.0 * hole.top});
    const Point b = toWindow.undo({1.0 * hole.right, 1.0 * hole.bottom});
    const Rect cut{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    std::vector<Rect> left;
    for (const Rect& piece : pieces_) {
      const Rect inside = piece.clippedTo(cut);
      if (inside.empty()) {
        left.push_back(piece);
        continue;
      }
      // Above and below the hole, across the whole piece; beside it, as tall as the hole.
      for (const Rect& part : {Rect{piece.left, piece.top, piece.right, inside.top},
                               Rect{piece.left, inside.bottom, piece.right, piece.bottom},
                               Rect{piece.left, inside.top, inside.left, inside.bottom},
                               Rect{inside.right, inside.top, piece.right, inside.bottom}}) {
        if (!part.empty()) left.push_back(part);
      }
    }
    pieces_ = std::move(left);
  }
}

// Draws again, within the box, all that touches it.
void Renderer::drawWithin(const PixelBox& box) {
  setClip(box);
  SDL_SetRenderDrawBlendMode(renderer_.get(), SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_.get(), letterbox.r, letterbox.g, letterbox.b, letterbox.a);
  const SDL_Rect whole{box.left, box.top, box.right - box.left, box.bottom - box.top};
  SDL_RenderFillRect(renderer_.get(), &whole);
  for (std::size_t call = 0; call < calls_.size(); ++call) {
    if (!hidden_[call] && !calls_[call].bounds.clippedTo(box).empty()) issue(call, box);
  }
}

std::vector<TextureCache::Request> Renderer::whatCanBeSeen(const Scene& scene) {
  std::vector<const Picture*> unmeasured;
  for (const Sprite& sprite : scene) {
    if (sprite.picture && !sprite.foreseen && !sprite.picture->measured()) unmeasured.push_back(sprite.picture);
  }
  inParallel(unmeasured, [](const Picture* picture) { picture->bounds(); });

  // What zooms is drawn from a size already made while it is near enough, as it goes by too fast for the difference
  // to show.
  std::vector<TextureCache::Request> seen;
  for (auto sprite = scene.rbegin(); sprite != scene.rend(); ++sprite) {
    if (sprite->foreseen) continue;
    if (sprite->picture && !(sprite->toStage * sprite->picture->bounds()).overlaps(sprite->crop)) continue;
    const double scale = rasterScale(*sprite);
    seen.push_back({&*sprite, sprite->zooming ? cache_.nearScale(*sprite, scale) : scale});
  }
  // Nothing made already is put out to make room for what is missing, even if a backdrop turns out to hide it.
  cache_.keep(seen);

  // From the front, as far as the foremost backdrop. Whether a picture hides all behind it is known only once it is
  // rasterised, so what lies in front of it is rasterised together with it.
  std::size_t prepared = 0;
  for (std::size_t at = 0; at < seen.size(); ++at) {
    const Sprite& sprite = *seen[at].sprite;
    if (!mayCoverStage(sprite)) continue;
    cache_.prepare(std::span(seen).subspan(prepared, at + 1 - prepared));
    prepared = at + 1;
    if (coversStage(sprite)) {
      seen.resize(at + 1);
      break;
    }
  }
  std::ranges::reverse(seen);
  return seen;
}

// What rests at one size is rasterised at just that; what zooms shares a few sizes, half an octave apart, and none
// longer than the stage is tall: what grows past that is mostly out of sight, a burst of light on its way out.
double Renderer::rasterScale(const Sprite& sprite) const {
  if (!sprite.zooming) return view_.a * sprite.scale;
  constexpr double fewest = -4, most = 4;
  double halfOctaves = std::clamp(std::ceil(2 * std::log2(sprite.scale) - 0.15), fewest, most);
  if (sprite.picture && sprite.picture->measured()) {
    const Rect box = sprite.picture->bounds();
    const double longest = std::max(box.width(), box.height());
    while (halfOctaves > fewest && longest * std::exp2(halfOctaves / 2) > stageHeight) --halfOctaves;
  }
  return view_.a * std::exp2(halfOctaves / 2);
}

bool Renderer::coversStage(const Sprite& sprite) {
  if (!mayCoverStage(sprite)) return false;
  const double scale = rasterScale(sprite);
  const Texture& texture = cache_.get({&sprite, scale});
  return texture.opaque && coversStageRect(sprite.toStage * Matrix{1 / scale, 0, 0, 1 / scale} * texture.pixels);
}

void Renderer::plan(const Sprite& sprite, double scale) {
  const Texture& texture = cache_.get({&sprite, scale});
  Matrix toWindow = view_ * sprite.toStage * Matrix{1 / scale, 0, 0, 1 / scale};
  if (!sprite.moving) toWindow.tx = std::round(toWindow.tx), toWindow.ty = std::round(toWindow.ty);

  const Rect box = view_ * sprite.crop;
  const auto whole = [](double pixels) { return static_cast<int>(std::lround(pixels)); };
  const PixelBox crop{whole(box.left), whole(box.top), whole(box.right), whole(box.bottom)};
  // Over and replace come to the same for an opaque picture, but a sheet's runs are longer without a change of blend.
  const bool replaces = texture.opaque && sprite.alpha >= 1 && !texture.place;
  const Blend blend = sprite.additive ? Blend::add : replaces ? Blend::replace : Blend::over;
  // A tint dims the picture and adds the rest as light, in the picture's own shape; a darkened sprite dims both.
  const double kept = (1 - sprite.tint.amount) * sprite.light;
  const PixelBox hides = blend != Blend::add && sprite.alpha >= 1 ? hidden(texture.core, toWindow, crop) : PixelBox{};
  const bool inMotion = sprite.moving || sprite.zooming;
  plan(texture, toWindow, {kept, kept, kept}, sprite.alpha, blend, inMotion, crop, hides);
  if (sprite.tint.amount > 0) {
    plan(cache_.get({&sprite, scale, true}), toWindow, sprite.tint.colour.mixedWith({}, 1 - sprite.light),
         sprite.alpha * sprite.tint.amount, Blend::add, inMotion, crop);
  }
}

void Renderer::plan(const Texture& texture, const Matrix& toWindow, Colour colour, double alpha, Blend blend,
                    bool inMotion, const PixelBox& crop, const PixelBox& hides) {
  if (!texture.image) return;
  if (premultiplied_) colour = Colour{}.mixedWith(colour, alpha);
  // With a pixel to spare all round, for the filtering.
  const Rect reach = toWindow * texture.pixels;
  const PixelBox bounds{static_cast<int>(std::floor(reach.left)) - 1, static_cast<int>(std::floor(reach.top)) - 1,
                        static_cast<int>(std::ceil(reach.right)) + 1, static_cast<int>(std::ceil(reach.bottom)) + 1};
  DrawCall call{.texture = texture.serial,
                .toWindow = toWindow,
                .modulation = static_cast<uint32_t>(toByte(colour.r)) << 24 | toByte(colour.g) << 16 |
                              toByte(colour.b) << 8 | toByte(alpha),
                .blend = static_cast<int>(blend),
                .crop = crop,
                .bounds = bounds.clippedTo(crop),
                .hides = hides};
  if (call.bounds.empty()) return;
  calls_.push_back(call);
  textures_.push_back(&texture);
  inMotion_.push_back(inMotion);
}

void Renderer::issue(std::size_t call, const PixelBox& within) {
  const DrawCall& drawn = calls_[call];
  const Texture& texture = *textures_[call];
  const PixelBox clip = drawn.crop.clippedTo(within);
  if (clip.empty()) return;
  setClip(clip);

  SDL_Texture* image = texture.image;
  const auto blend = static_cast<Blend>(drawn.blend);
  SDL_BlendMode mode = blend == Blend::add ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
  if (premultiplied_) {
    mode = premultipliedBlend(blend == Blend::add ? SDL_BLENDFACTOR_ONE : SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA);
  }
  if (blend == Blend::replace) mode = SDL_BLENDMODE_NONE;

  const uint32_t m = drawn.modulation;
  SDL_Color modulation{static_cast<Uint8>(m >> 24), static_cast<Uint8>(m >> 16), static_cast<Uint8>(m >> 8),
                       static_cast<Uint8>(m)};
  // A picture of one colour, such as a shade over the whole window, is drawn as just that colour: the same pixels,
  // without reading a texture for each of them.
  if (const auto& colour = texture.colour) {
    const auto times = [](uint32_t texel, Uint8 by) {
      return static_cast<Uint8>(std::lround((texel & 0xff) * by / 255.0));
    };
    modulation = {times(*colour >> 16, modulation.r), times(*colour >> 8, modulation.g), times(*colour, modulation.b),
                  times(*colour >> 24, modulation.a)};
    image = nullptr;
    SDL_SetRenderDrawBlendMode(renderer_.get(), mode);
  } else {
    SDL_SetTextureBlendMode(image, mode);
    setFiltering(renderer_.get(), texture, drawn.toWindow);
  }
  // Drawn in pieces, a filtered picture may round a shade the other way along the cuts, which does not show while it
  // moves.
  const bool upright = drawn.toWindow.b == 0 && drawn.toWindow.c == 0;
  const bool cut = (liesPixelOnPixel(drawn.toWindow) || (upright && inMotion_[call])) && !holes_[call].front().empty();
  if (cut) cutHoles(texture.bands, drawn.toWindow, holes_[call]);
  vertices_.clear();
  const Rect& whole = texture.pixels;
  const Rect& texels = texture.texels;
  for (const Rect& band : cut ? pieces_ : texture.bands) {
    const Point a{band.left, band.top}, b{band.right, band.top}, c{band.left, band.bottom}, d{band.right, band.bottom};
    for (const Point corner : {a, b, c, b, d, c}) {
      const Point inside{texels.left + (corner.x - whole.left) / whole.width() * texels.width(),
                         texels.top + (corner.y - whole.top) / whole.height() * texels.height()};
      vertices_.push_back({toFloats(drawn.toWindow * corner), modulation, toFloats(inside)});
    }
  }
  SDL_RenderGeometry(renderer_.get(), image, vertices_.data(), static_cast<int>(vertices_.size()), nullptr, 0);
}

void Renderer::setClip(const PixelBox& box) {
  if (clip_ == box) return;
  clip_ = box;
  const SDL_Rect wanted{box.left, box.top, box.right - box.left, box.bottom - box.top};
  SDL_RenderSetClipRect(renderer_.get(), &wanted);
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
