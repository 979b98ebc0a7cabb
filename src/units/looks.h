// What a unit may wear: the rules of the outfit and skin-tone pickers. Pure functions of the record.
#pragma once

#include <vector>

#include "state/record.h"

namespace solvane {

inline constexpr Whole skinTones = 10;
inline constexpr Whole shopSwimsuits = 12;
// Swimsuit k is outfit cutOffset + k, in the cut of the wearer's group.
inline constexpr Whole firstCutOffset = 150, secondCutOffset = 162;
// The own outfit of each group's first unit.
inline constexpr Whole firstGroupsFirstOutfit = 1, secondGroupsFirstOutfit = 2;

inline Whole toneAfter(Whole tone) { return tone + 1 > skinTones ? 1 : tone + 1; }
inline Whole toneBefore(Whole tone) { return tone - 1 < 1 ? skinTones : tone - 1; }

// In increasing order: the own outfits of the owned units of the unit's group, then the bought swimsuits in its cut.
std::vector<Whole> outfitCandidates(const Record& rec, Whole unit);

// The neighbours of the outfit worn, among the candidates. Past the last comes the group's first unit outfit, 1 or 2;
// before the first comes the last.
Whole outfitAfter(const Record& rec, Whole unit);
Whole outfitBefore(const Record& rec, Whole unit);

}  // namespace solvane
