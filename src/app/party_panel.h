// The active party as a row of five heads with its totals.
#pragma once

#include "platform/clips/clip.h"
#include "state/record.h"

namespace solvane {

// A `unit_slot` clip: the unit's head in its chosen skin tone, its level and its element.
void drawUnitSlot(const Record& rec, const Clip& slot, Whole unit);

// drawUnitSlot for a slot that is drawn on every frame, with its parts kept at hand as FigureParts keeps a figure's.
class UnitSlotParts {
public:
  void draw(const Record& rec, const Clip& slot, Whole unit);

private:
  Clip slot_, head_, headSkin_, backhair_, level_, element_;
};

void drawPartyPanel(const Record& rec, const Clip& panel);

// The panel's totals and squad number, for a panel drawn from other numbers than the party's own.
void drawPartyTotals(const Record& rec, const Clip& panel, Whole hp, Whole atk);

}  // namespace solvane
