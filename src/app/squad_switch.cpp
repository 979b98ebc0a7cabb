/*
 * Moves the chosen squad one place round and requests three frames of redrawing.
 */
#include "app/squad_switch.h"

namespace solvane {

void switchSquad(Game& game, bool forward) {
  Record& rec = game.rec;
  game.click();
  rec.squad = forward ? squadAfter(rec.squad) : squadBefore(rec.squad);
  rec.updatetimer = partyRedraws;
  rec.unitupdate = yes;
}

}  // namespace solvane
