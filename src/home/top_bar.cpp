#include "home/top_bar.h"

#include "app/numbers.h"
#include "app/party_panel.h"
#include "home/progression.h"

namespace solvane {
namespace {

constexpr Whole coverDownBelow = 5;

void countAdCoverDown(Record& rec, const Clip& root) {
  if (rec.adloadtimer <= 0 || --rec.adloadtimer >= coverDownBelow) return;
  root["blocker"].close();
  root["adload"].close();
}

void fillTopBar(const Record& rec, const Clip& bar) {
  const Whole earned = rec.xp - rec.xphigh;
  bar["gemsx"].setText(addCommaOrZero(rec.o1));
  bar["goldx"].setText(addCommaOrZero(rec.gold));
  bar["levelx"].setText(std::to_string(rec.levelnum));
  bar["xpx"].setValues(addComma(rec.xpneed - earned));
  bar["xpbar"]["barx"].setScaleX(fractionOf(earned, rec.xpneed));
}

}  // namespace

void formulax(Record& rec, const Clip& root) {
  countAdCoverDown(rec, root);
  if (rec.mapx >= Screen::home && rec.mapx <= Screen::lastMenu) fillTopBar(rec, root["topbar"]);
  if (rec.updatetimer <= 0) return;
  --rec.updatetimer;
  copyParty(rec);
  if (rec.mapx == Screen::units || rec.mapx == Screen::team) drawPartyPanel(rec, root["ui"]);
}

}  // namespace solvane
