/*
 * Gives pictures room on a fixed set of large textures and copies their pixels there. A caller
 * frames the pixels first, then puts them, which tries the sheets in order, and later frees the
 * place it was given. Clearing starts every sheet afresh, so places handed out before it no longer
 * hold.
 */
#include "platform/display/sheets.h"

#include <algorithm>

#include "platform/display/texels.h"

namespace solvane {

Sheets::Sheets(SDL_Renderer* renderer, int mostSheets) : renderer_(renderer), sheets_(std::max(mostSheets, 0)) {
  clear();
}

SDL_Texture* Sheets::make() const {
  return SDL_CreateTexture(renderer_, texturePixels, SDL_TEXTUREACCESS_STATIC, side, side);
}

void Sheets::clear() {
  for (Sheet& sheet : sheets_) {
    // The old texture goes first, so that the two never take up memory together.
    sheet.texture.reset();
    sheet.texture.reset(make());
    sheet.shelves = Shelves{side};
  }
}

std::size_t Sheets::inUse() const {
  return static_cast<std::size_t>(
      std::ranges::count_if(sheets_, [](const Sheet& sheet) { return !sheet.shelves.empty(); }));
}

// A sheet that could not be made when the others were is tried again when it is needed.
std::optional<Sheets::Place> Sheets::take(int width, int height) {
  for (Sheet& sheet : sheets_) {
    if (!sheet.texture) sheet.texture.reset(make());
    if (!sheet.texture) continue;
    if (const auto spot = sheet.shelves.take(width, height))
      return Place{sheet.texture.get(), spot->x, spot->y, width, height};
  }
  return std::nullopt;
}

bool Sheets::takes(int width, int height) { return width <= longest && height <= longest && width * height <= largest; }

std::vector<uint32_t> Sheets::framed(std::span<const uint32_t> pixels, int width, int height) {
  const int stride = width + 2;
  std::vector<uint32_t> framed(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height + 2));
  // Rows -1 and `height` repeat the nearest real row: a 3 by 2 picture becomes 5 by 4, 20 pixels.
  // Both sides must be at least 1.
  for (int y = -1; y <= height; ++y) {
    const auto from = pixels.begin() + static_cast<std::ptrdiff_t>(std::clamp(y, 0, height - 1)) * width;
    const auto to = framed.begin() + static_cast<std::ptrdiff_t>(y + 1) * stride;
    to[0] = from[0];
    std::copy(from, from + width, to + 1);
    to[width + 1] = from[width - 1];
  }
  return framed;
}

// The size is the picture's own, but the place returned counts the frame, so the picture itself
// starts at (x + 1, y + 1).
std::optional<Sheets::Place> Sheets::put(const uint32_t* framed, int width, int height) {
  const int stride = width + 2;
  const auto place = take(stride, height + 2);
  if (!place) return std::nullopt;
  const SDL_Rect area{place->x, place->y, place->width, place->height};
  SDL_UpdateTexture(place->sheet, &area, framed, stride * 4);
  return place;
}

void Sheets::free(const Place& place) {
  const auto sheet = std::ranges::find_if(sheets_, [&](const Sheet& s) { return s.texture.get() == place.sheet; });
  if (sheet == sheets_.end()) return;
  // The width still includes the frame, as it did when taken.
  sheet->shelves.giveBack({place.x, place.y}, place.width);
}

}  // namespace solvane
