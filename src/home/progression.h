// What follows from the saved game: levels, unit stats, the active party and the player's totals.
#pragma once

#include "state/record.h"

namespace solvane {

// The level recompute, a per-frame step: while `updatelevel` asks for it, works out every level and stat.
void levelloop(Record& rec);

// Copies the active squad, with its stats as they stand, into the party's fields.
void copyParty(Record& rec);

// Counts what the player owns and has cleared.
void countTotals(Record& rec);

}  // namespace solvane
