// The active party as a row of five heads with its totals.
#pragma once

#include "platform/clips/clip.h"
#include "state/record.h"

namespace solvane {

// A `unit_slot` clip: the unit's head in its chosen skin tone, its level and its element.
void drawUnitSlot(const Record& rec, const Clip& slot, Whole unit);

void drawPartyPanel(const Record& rec, const Clip& panel);

}  // namespace solvane
