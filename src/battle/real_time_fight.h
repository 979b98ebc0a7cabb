// What the quest battle and the relay share: fighters who attack on their own clocks, and the fever meter.
// Own slot k is the figure `char`k, and opponent j is `echar`j.
#pragma once

#include <array>

#include "battle/blows.h"
#include "battle/fight.h"

namespace solvane {

// In frames: from one attack to the next, and from one strike of a burst to the next.
struct Pace {
  Whole shortestRest, longestRest, strikeEvery;
};

class RealTimeFight : public Fight {
protected:
  RealTimeFight(Game& owner, Pace pace);

  // For the set-up, after `enemytotal`: everyone stands, no blow is due, and the meter is empty. Draws nothing.
  void resetFighters();

  // Each plays an attack, rolls its blow and winds up the fighter's clocks.
  void attack(Whole k, Might might);
  void enemyAttack(Whole j, Might might);

  // A frame of the burst: the clock that begins a strike, and the strike itself.
  void runStrikeClock(Whole k);
  void runStrike(Whole k, Might might);

  Blow ownBlow(Whole k, Real factor) const;
  Blow enemyBlow(Whole j, Real factor) const;

  // Each shows the blow, takes its toll, flashes the figure and feeds the meter. An opponent who falls does so here.
  void hitEnemy(Whole j, Blow blow, const Clip& popup, Digits digits);
  void hitOwn(Whole k, Whole& hp, Blow blow, const Clip& popup, Digits digits);

  // Once in a fighting frame, for each fighter.
  void fadeOwnFlash(Whole k);
  void fadeEnemyFlash(Whole j);

  void fall(Whole k);

  void showFeverBar();
  void showFeverSign(bool on);
  // For the end of the fight; the meter keeps its value.
  void endFever();

  // Plays a run of the figure's rig, such as "attack2".
  void playOwn(Whole k, std::string_view run);
  void playEnemy(Whole j, std::string_view run);

  // The figures, held from frame to frame.
  const Clip& ownFigure(Whole k) { return ownFigures_.at(static_cast<std::size_t>(k - 1)).in(root); }
  const Clip& enemyFigure(Whole j) { return enemyFigures_.at(static_cast<std::size_t>(j - 1)).in(root); }

  // What a hit timer is parked at once its blow has landed.
  static constexpr Whole landed = 9999;

private:
  void rollOwnBlow(Whole k, Might might);
  void feedMeter(Whole gain);
  Whole rollRest() { return game.roll(pace_.shortestRest, pace_.longestRest); }

  Pace pace_;
  std::array<Held, partySize> ownFigures_;
  std::array<Held, maxOpponents> enemyFigures_;
  Held feverBar_{"myui.feverbar.barx"}, feverSign_{"fevergo"};
};

}  // namespace solvane
