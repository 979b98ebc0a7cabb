// The 31 achievements of the game services, in the order of their identifiers and of data/achievements.tsv.
#pragma once

#include <vector>

#include "state/record.h"

namespace solvane {

// For each of them, whether it has been earned.
std::vector<bool> achievementsEarned(const Record& rec);

}  // namespace solvane
