#include "beach/affection.h"

#include <array>

#include "app/numbers.h"

namespace solvane {
namespace {

constexpr std::array gifts{GiftKind{2, Reaction::ok, 5}, GiftKind{5, Reaction::ok, 6}, GiftKind{20, Reaction::happy, 7},
                           GiftKind{50, Reaction::happy, 8}, GiftKind{250, Reaction::shy, 10}};

// The bonus is two hundred per cent at the cap, so a tenth of a per cent is a two-thousandth of it.
constexpr Whole tenthsAtCap = 2000;

}  // namespace

std::optional<Whole> affectionCapOf(Whole rarity) {
  for (const RarityBand& band : rarityBands) {
    if (band.rarity == rarity) return band.affectionCap;
  }
  return std::nullopt;
}

std::string bonusPercentText(Whole unit, Whole affection) {
  const Whole cap = bandOf(unit).affectionCap;
  const Whole tenths = affection >= cap ? tenthsAtCap : affection * tenthsAtCap / cap;
  return tenthsText(tenths);
}

const GiftKind& giftKind(Whole kind) { return gifts.at(static_cast<std::size_t>(kind - 1)); }

}  // namespace solvane
