// Fills the bars and panels of clips/battle/panels.xml, and arms a fighter's figure.
#pragma once

#include "app/figure.h"
#include "app/numbers.h"

namespace solvane {

// A `fighter_bar`.
inline void showHpBar(const Clip& bar, Whole hp, Whole full, Whole element) {
  bar["hpbar"].setScaleX(fractionOf(hp, full));
  bar["elex"].stopAt(element);
}

// The next two are for an `enemy_panel` or an `own_panel`.
inline void showPanelHp(const Clip& panel, Whole hp, Whole full) {
  panel["hpbar"]["barx"].setScaleX(fractionOf(hp, full));
  panel["hpx"].setValues(hp > 0 ? hp : 0, full);
}

inline void showPanelName(const Clip& panel, Whole level, std::string_view name, Whole element) {
  panel["namex"].setValues(level, name);
  panel["elementx"].stopAt(element);
}

// Leaves the rig's animation as it is.
inline void drawFighter(const Record& rec, const Clip& body, Whole unit, Look look, Whole weapon) {
  drawfigure(rec, body, unit, look);
  body["char"]["weapon"].stopAt(weapon);
}

}  // namespace solvane
