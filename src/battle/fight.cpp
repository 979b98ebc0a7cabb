/*
 * Holds the frame that fights share, from countdown to departure. `begin` clears the requests left
 * in `rec`, and `addLoop` ties the fight's step to the screen it was added on. During the fight,
 * buttons and cues write `exitmap`, `giveup` and `optionsbat`, and `serveRequests` acts on the
 * first two at the end of a step. Each departure passes through `leave`, which clears the request
 * before it jumps.
 */
#include "battle/fight.h"

#include "app/overlays.h"
#include "battle/rewards.h"

namespace solvane {

void Fight::begin(const Clip& pausebt) {
  rec.battlestart = rec.gameover = rec.optionsbat = rec.firstgem = rec.nextstagego = no;
  rec.playsound = rec.dodgeplay = rec.critplay = rec.adon = no;
  rec.giveup = GiveUp::none;
  rec.exitmap = Exit::none;
  takeLevelThresholds(rec);

  root["nextarena"].stopAt("off");
  root["countdown"].playFrom("start");
  game.jukebox.changeTune(tuneOfScreen(rec));
  pausebt.onRelease([this] {
    if (mayPause()) rec.optionsbat = yes;
  });
  pausebt.pressableWhile([this] { return mayPause(); });
}

// The countdown stands for the screen: each entry has a new one, and its steps end with it.
void Fight::addLoop(std::string_view name, std::function<void()> step) {
  root["countdown"].addStep(name, [this, screen = rec.mapx, step = std::move(step)] {
    if (rec.mapx != screen) return;
    // Cleared before the step runs, so an ad moment raised by a cue lasts only until here.
    rec.adon = no;
    step();
  });
}

void Fight::showPausePanel() {
  const Clip& panel = pausePanel_.in(root);
  rec.optionsbat == yes ? panel.open() : panel.close();
}

void Fight::decide(bool won) {
  rec.winner = won ? yes : no;
  rec.gameover = yes;
  rec.optionsbat = no;
  root["winani"].playFrom("start");
}

void Fight::serveRequests() {
  switch (rec.exitmap) {
    case Exit::tutorialOver:
      if (rec.mapx == Screen::battle || rec.mapx == Screen::storybattle) return leave(rec.exitmap);
      // On other screens the request stays in place, and a give-up or retry can still be served
      // below.
      break;
    case Exit::leave:
    case Exit::retry:
    case Exit::nextStage:
    case Exit::gacha:
    case Exit::gemBeach:
    case Exit::beachPlace: return leave(rec.exitmap);
    default: break;
  }
  if (rec.giveup == GiveUp::retry) return leave(Exit::retry);
  if (rec.giveup != GiveUp::asked) return;
  giveUp();
  // Marking it done keeps `giveUp` from being called again on later frames.
  rec.giveup = GiveUp::done;
}

void Fight::leave(Whole exit) {
  rec.optionsbat = rec.battlestart = rec.musicplay = no;
  rec.exitmap = Exit::none;
  // Cleared for every exit; `goHome` then writes its own destination before the jump.
  rec.backx = Forward::none;
  switch (exit) {
    case Exit::retry: return game.jump("retrybattle");
    case Exit::nextStage: return goToNextStage();
    case Exit::leave: return goHome(Forward::modeMenu);
    case Exit::gacha: return goHome(Forward::gacha);
    case Exit::gemBeach: return goHome(Forward::gemBeach);
    case Exit::beachPlace: return goHome(Forward::beachPlace);
    default: return goHome(Forward::none);
  }
}

void Fight::goHome(Whole forward) {
  rec.backx = forward;
  // Undoes the `no` from `leave`, so going home asks for a change of tune while a retry or next
  // stage does not.
  rec.musicplay = yes;
  if (fadesBeforeLeaving()) fadeIn(root, Fade::slow);
  game.jump("home");
  if (!fadesBeforeLeaving()) fadeIn(root, Fade::slow);
}

void Fight::passThrough(std::string_view menu) {
  root["nextarena"].playFrom("start");
  rec.nextstagego = yes;
  game.jump(menu);
}

}  // namespace solvane
