// The shop's 84 items: seven pages of twelve, the swimsuits first and then the six decoration slots. The table never
// changes; only the owned flags `d1` to `d84` are the player's.
#pragma once

#include <array>
#include <string>

#include "platform/assets/assets.h"
#include "state/record.h"

namespace solvane {

inline constexpr int shopPages = 7, itemsPerPage = 12;
// By item slot, from 1. Pages after the first differ only in their first two prices.
inline constexpr std::array<Whole, itemsPerPage> swimsuitPrices{1000,  1500,  2000,  3000,  5000,  7500,
                                                                10000, 15000, 20000, 30000, 40000, 50000};
inline constexpr std::array<Whole, itemsPerPage> decorationPrices{0,     1000,  2000,  3000,  5000,  7500,
                                                                  10000, 15000, 20000, 30000, 40000, 50000};
inline constexpr std::array<Whole, itemsPerPage> levelsNeeded{1, 1, 3, 5, 10, 15, 20, 25, 30, 35, 40, 50};

// Out of range, a page or a slot is the first.
Whole priceOf(int page, int slot);
Whole levelNeededFor(int slot);
// The member of `d` that says whether it is owned.
int ownedFlagOf(int page, int slot);
// The frame of the item icons that pictures it.
int iconFrameOf(int page, int slot);

// The names, from data/swimwear.tsv and data/items.tsv.
class ItemNames {
public:
  explicit ItemNames(const Assets& assets);
  const std::string& of(int page, int slot) const;

private:
  std::array<std::array<std::string, itemsPerPage>, shopPages> names_;
};

}  // namespace solvane
