// What a unit's affection and the account's levels add to its stats, as the unit details write them.
#pragma once

#include <string>

#include "state/record.h"

namespace solvane {

// What the account's level and its two upgrades add, in percent and cut to one decimal, as the upgrade panel has it.
std::string levelBonusPercentText(Whole accountLevel, Whole shellUpgrade, Whole gemUpgrade);

// One stat taken apart: from the level alone, from affection, from the account, and all told.
struct StatParts {
  Whole levelled, affection, account, effective;
};
StatParts hpParts(const Record& rec, Whole unit);
StatParts atkParts(const Record& rec, Whole unit);

}  // namespace solvane
