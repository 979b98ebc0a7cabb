// The step that keeps the top bar, the active party and the squad panel up to date.
#pragma once

#include "platform/clips/clip.h"
#include "state/record.h"

namespace solvane {

class TopBar {
public:
  // Runs on every screen. It also counts the ad cover down.
  void formulax(Record& rec, const Clip& root);

private:
  void fill(const Record& rec, const Clip& root);

  // The bar persists, so its parts are looked for by name again only once they have left the stage.
  Clip bar_, gems_, gold_, level_, xp_, xpMeter_, xpBar_;
};

}  // namespace solvane
