#include "app/party_panel.h"

#include "app/figure.h"
#include "app/numbers.h"

namespace solvane {

void drawUnitSlot(const Record& rec, const Clip& slot, Whole unit) {
  drawhead(slot, headFrameOf(unit), rec.skintone[unit]);
  slot["lvl"].setValues(rec.petlv[unit]);
  slot["elementx"].stopAt(rec.element[unit]);
}

void drawPartyPanel(const Record& rec, const Clip& panel) {
  for (int k = 1; k <= partySize; ++k) drawUnitSlot(rec, panel.nth("s", k), rec.unitx[k]);
  panel["hpx"].setValues(addComma(rec.totalhpa));
  panel["atkx"].setValues(addComma(rec.totalatka));
  panel["partynum"].setText(std::to_string(rec.squad));
}

}  // namespace solvane
