/*
 * Draws party members as small slots, and the whole party as a row of slots with totals. Both ways
 * of drawing a slot share UnitSlotParts::draw, which remembers the clips it has found.
 */
#include "app/party_panel.h"

#include "app/figure.h"
#include "app/numbers.h"

namespace solvane {

// A temporary starts with nothing kept, so each part is looked up by name on each call.
void drawUnitSlot(const Record& rec, const Clip& slot, Whole unit) { UnitSlotParts().draw(rec, slot, unit); }

void UnitSlotParts::draw(const Record& rec, const Clip& slot, Whole unit) {
  // Parts kept from another slot would draw the unit in the wrong place, so a change of node drops
  // them all.
  if (slot_.node() != slot.node()) {
    *this = {};
    slot_ = slot;
  }
  const Whole headFrame = headFrameOf(unit);
  // The head goes to its frame before its `skinc` is looked for, since that part may come with the
  // frame.
  keptPart(head_, slot, "head").stopAt(headFrame);
  keptPart(headSkin_, head_, "skinc").stopAt(rec.skintone[unit]);
  keptPart(backhair_, slot, "backhair").stopAt(headFrame);
  keptPart(level_, slot, "lvl").setValues(rec.petlv[unit]);
  keptPart(element_, slot, "elementx").stopAt(rec.element[unit]);
}

void drawPartyPanel(const Record& rec, const Clip& panel) {
  for (int k = 1; k <= partySize; ++k) drawUnitSlot(rec, panel.nth("s", k), rec.unitx[k]);
  drawPartyTotals(rec, panel, rec.totalhpa, rec.totalatka);
}

void drawPartyTotals(const Record& rec, const Clip& panel, Whole hp, Whole atk) {
  panel["hpx"].setValues(addComma(hp));
  panel["atkx"].setValues(addComma(atk));
  panel["partynum"].setText(std::to_string(rec.squad));
}

}  // namespace solvane
