// The rules of the six squads and of the paged unit grid that fills them. Pure functions of the record.
#pragma once

#include <array>

#include "app/squad_switch.h"
#include "state/record.h"
#include "state/saturating.h"

namespace solvane {

inline constexpr Whole gridPages = 10;
inline constexpr Whole cellsPerPage = 15;

// The member of `unit1`...`unit30`, and of `select1`...`select30`, that holds slot `slot` of squad `squad`.
inline Whole slotField(Whole squad, Whole slot) {
  return saturatingSum(saturatingProduct(partySize, saturatingDifference(squad, 1)), slot);
}

inline Whole firstUnitOnPage(Whole page) { return cellsPerPage * (page - 1) + 1; }
inline Whole unitInCell(Whole page, Whole cell) { return firstUnitOnPage(page) - 1 + cell; }

// The last page holds only the ten units that are in play.
inline Whole cellsOnPage(Whole page) { return page == gridPages ? 10 : cellsPerPage; }

inline Whole pageAfter(Whole page) { return page + 1 > gridPages ? 1 : page + 1; }
inline Whole pageBefore(Whole page) { return page - 1 < 1 ? gridPages : page - 1; }

// The first page of each rarity, which the six star buttons open.
inline constexpr std::array<Whole, 6> firstPageOfRarity{1, 2, 3, 4, 5, 9};

}  // namespace solvane
