/*
 * Loads the banners in table order and serves them by page, and steps through a showcase of units.
 */
#include "gacha/banners.h"

#include <algorithm>

namespace solvane {

Banners::Banners(const Assets& assets) {
  const Table& table = assets.table("banners");
  for (std::size_t row = 0; row < table.size(); ++row) {
    banners_.push_back(
        {table.text(row, "title"), table.whole(row, "six"), table.whole(row, "five_a"), table.whole(row, "five_b")});
  }
  // Keeps one blank banner, so that page always has a front to return.
  if (banners_.empty()) banners_.push_back({});
}

const Banner& Banners::page(Whole number) const {
  if (number < 1 || number > count()) return banners_.front();
  return banners_[static_cast<std::size_t>(number - 1)];
}

Whole nextInShowcase(std::span<const Whole> turn, Whole unit) {
  const auto found = std::ranges::find(turn, unit);
  if (found == turn.end()) return unit;
  // Wraps at the end: in 122, 64, 71, 70, 124, the last leads to 122.
  return std::next(found) == turn.end() ? turn.front() : *std::next(found);
}

}  // namespace solvane
