/*
 * Refreshes the top bar on the home and menu screens, on each frame. The same step counts down the
 * cover shown around ads and, when `updatetimer` asks, copies the active squad into the party's
 * fields and redraws the party panel where there is one.
 */
#include "home/top_bar.h"

#include "app/figure.h"
#include "app/numbers.h"
#include "app/party_panel.h"
#include "home/progression.h"
#include "state/saturating.h"

namespace solvane {
namespace {

constexpr Whole coverDownBelow = 5;

void countAdCoverDown(Record& rec, const Clip& root) {
  // At 0 nothing is counted. Going from 6 to 5 leaves the cover up; from 5 to 4 closes it, as does
  // each frame after that down to 0.
  if (rec.adloadtimer <= 0 || --rec.adloadtimer >= coverDownBelow) return;
  root["blocker"].close();
  root["adload"].close();
}

}  // namespace

void TopBar::fill(const Record& rec, const Clip& root) {
  const Clip& bar = keptPart(bar_, root, "topbar");
  // Experience gained within the level. With 180 in a level that starts at 100 and is 150 wide, 80
  // is earned, 70 is shown as still needed, and the bar stands at 80/150.
  const Whole earned = saturatingDifference(rec.xp, rec.xphigh);
  keptPart(gems_, bar, "gemsx").setText(addCommaOrZero(rec.o1));
  keptPart(gold_, bar, "goldx").setText(addCommaOrZero(rec.gold));
  keptPart(level_, bar, "levelx").setText(std::to_string(rec.levelnum));
  keptPart(xp_, bar, "xpx").setValues(addComma(saturatingDifference(rec.xpneed, earned)));
  keptPart(xpBar_, keptPart(xpMeter_, bar, "xpbar"), "barx").setScaleX(fractionOf(earned, rec.xpneed));
}

void TopBar::formulax(Record& rec, const Clip& root) {
  countAdCoverDown(rec, root);
  if (rec.mapx >= Screen::home && rec.mapx <= Screen::lastMenu) fill(rec, root);
  if (rec.updatetimer <= 0) return;
  --rec.updatetimer;
  // Copied before the panel is drawn, so that it shows the squad now chosen. This part runs on any
  // screen.
  copyParty(rec);
  if (rec.mapx == Screen::units || rec.mapx == Screen::team) drawPartyPanel(rec, root["ui"]);
}

}  // namespace solvane
