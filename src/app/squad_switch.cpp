#include "app/squad_switch.h"

namespace solvane {
namespace {

constexpr Whole partyRedraws = 3;  // frames over which the party and the grid are drawn again

}  // namespace

void switchSquad(Game& game, bool forward) {
  Record& rec = game.rec;
  game.click();
  rec.squad = forward ? squadAfter(rec.squad) : squadBefore(rec.squad);
  rec.updatetimer = partyRedraws;
  rec.unitupdate = yes;
}

}  // namespace solvane
