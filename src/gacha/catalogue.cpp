/*
 * Answers questions about a shop item from its page and slot by arithmetic and fixed arrays, and
 * loads the names from two tables. Both numbers go through indexOf, which clamps them and makes
 * them count from 0, so that no lookup leaves its array.
 */
#include "gacha/catalogue.h"

#include <algorithm>
#include <string_view>

namespace solvane {
namespace {

constexpr Whole firstSwimsuitOutfit = 151;
constexpr std::size_t iconFramesPerPage = 20;  // the item icons' frames leave room for twenty a page
// The kinds of data/items.tsv, in the order of the pages after the swimsuits.
constexpr std::string_view decorationKinds[] = {"weapons", "surfboards", "beach", "balls", "fruit", "tubes"};

std::size_t indexOf(int number, int count) { return static_cast<std::size_t>(std::clamp(number, 1, count) - 1); }

}  // namespace

Whole priceOf(int page, int slot) {
  const auto& prices = indexOf(page, shopPages) == 0 ? swimsuitPrices : decorationPrices;  // page 1 is swimsuits
  return prices[indexOf(slot, itemsPerPage)];
}

Whole levelNeededFor(int slot) { return levelsNeeded[indexOf(slot, itemsPerPage)]; }

// Flags run on without gaps: page 2, slot 3 is 1 * 12 + 2 + 1 = 15.
int ownedFlagOf(int page, int slot) {
  return static_cast<int>(indexOf(page, shopPages) * itemsPerPage + indexOf(slot, itemsPerPage)) + 1;
}

// Here a page takes twenty frames, so the same item has frame 23, and the two numbers agree only
// on page 1.
int iconFrameOf(int page, int slot) {
  return static_cast<int>(indexOf(page, shopPages) * iconFramesPerPage + indexOf(slot, itemsPerPage)) + 1;
}

ItemNames::ItemNames(const Assets& assets) {
  const Table& swimwear = assets.table("swimwear");
  for (int slot = 1; slot <= itemsPerPage; ++slot) {
    // Slots 1 to 12 are outfits 151 to 162.
    names_[0][indexOf(slot, itemsPerPage)] =
        swimwear.text(swimwear.rowOf(std::to_string(firstSwimsuitOutfit + slot - 1)), "name");
  }
  const Table& items = assets.table("items");
  for (std::size_t row = 0; row < items.size(); ++row) {
    const auto* const kind = std::ranges::find(decorationKinds, items.text(row, "kind"));
    // Rows of a kind that has no page are passed over.
    if (kind == std::end(decorationKinds)) continue;
    const auto page = static_cast<std::size_t>(kind - std::begin(decorationKinds)) + 1;
    names_[page][indexOf(static_cast<int>(items.whole(row, "number")), itemsPerPage)] = items.text(row, "name");
  }
}

const std::string& ItemNames::of(int page, int slot) const {
  return names_[indexOf(page, shopPages)][indexOf(slot, itemsPerPage)];
}

}  // namespace solvane
