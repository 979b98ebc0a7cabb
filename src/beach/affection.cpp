/*
 * Finds a rarity's affection cap by scanning the rarity bands, and a gift kind by its place in a
 * fixed table.
 */
#include "beach/affection.h"

#include <array>

namespace solvane {
namespace {

constexpr std::array gifts{GiftKind{2, Reaction::ok, 5}, GiftKind{5, Reaction::ok, 6}, GiftKind{20, Reaction::happy, 7},
                           GiftKind{50, Reaction::happy, 8}, GiftKind{250, Reaction::shy, 10}};

}  // namespace

std::optional<Whole> affectionCapOf(Whole rarity) {
  for (const RarityBand& band : rarityBands) {
    if (band.rarity == rarity) return band.affectionCap;
  }
  return std::nullopt;
}

// Kind 1 is at index 0; `at` throws for a kind outside 1 to 5.
const GiftKind& giftKind(Whole kind) { return gifts.at(static_cast<std::size_t>(kind - 1)); }

}  // namespace solvane
