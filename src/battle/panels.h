// Fills the bars and panels of clips/battle/panels.xml, and arms a fighter's figure. A bar or a panel is shown on
// every frame, so each holds its parts.
#pragma once

#include "app/figure.h"
#include "app/numbers.h"
#include "battle/held.h"

namespace solvane {

// A `fighter_bar`.
class FighterBar {
public:
  explicit FighterBar(std::string path) : bar_(std::move(path)) {}

  void show(const Clip& root, Whole hp, Whole full, Whole element) {
    const Clip& bar = bar_.in(root);
    keptPart(fill_, bar, "hpbar").setScaleX(fractionOf(hp, full));
    keptPart(element_, bar, "elex").stopAt(element);
  }

  const Clip& in(const Clip& root) { return bar_.in(root); }

private:
  Held bar_;
  Clip fill_, element_;
};

// An `enemy_panel` or an `own_panel`.
class FightPanel {
public:
  explicit FightPanel(std::string path) : panel_(std::move(path)) {}

  void showHp(const Clip& root, Whole hp, Whole full) {
    const Clip& panel = panel_.in(root);
    keptPart(fill_, keptPart(bar_, panel, "hpbar"), "barx").setScaleX(fractionOf(hp, full));
    hpText_.show(keptPart(hp_, panel, "hpx"), 1, hp > 0 ? hp : 0, full);
  }

  void showName(const Clip& root, Whole level, std::string_view name, Whole element) {
    const Clip& panel = panel_.in(root);
    nameText_.show(keptPart(name_, panel, "namex"), 1, level, name);
    keptPart(element_, panel, "elementx").stopAt(element);
  }

  const Clip& in(const Clip& root) { return panel_.in(root); }

private:
  Held panel_;
  Clip bar_, fill_, hp_, name_, element_;
  LiveText<Whole, Whole> hpText_;
  LiveText<Whole, std::string> nameText_;
};

// Leaves the rig's animation as it is.
inline void drawFighter(const Record& rec, const Clip& body, Whole unit, Look look, Whole weapon) {
  drawfigure(rec, body, unit, look);
  body["char"]["weapon"].stopAt(weapon);
}

}  // namespace solvane
