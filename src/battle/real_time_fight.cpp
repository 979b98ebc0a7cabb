/*
 * Drives fights in which both sides attack on clocks counted in frames. An attack rolls dodge,
 * critical and damage at its start, keeps them in `rec` and sets a hit timer. When the blow lands,
 * the stored rolls are made into a Blow again, and the hit methods lower the hit points, start the
 * flash and feed the fever meter. `resetFighters` has to come first, since the timers and flags it
 * sets are what the other methods count down and test.
 */
#include "battle/real_time_fight.h"

#include <fmt/core.h>

#include "app/numbers.h"
#include "state/saturating.h"

namespace solvane {
namespace {

// Hit timers. An own one is also lowered in the frame that sets it, so an attack lands after 11 frames.
constexpr Whole noBlowYet = 1111, ownWindUp = 12, strikeWindUp = 3, enemyWindUp = 10;

// `tapfever`, as it counts down through a strike.
constexpr Whole strikeBegins = 10, strikeRolls = 6;

// While it charges, the meter fills after 120 own blows (240 / 2), 24 enemy blows (240 / 10) or a
// mixture. Misses count too, because the hit methods feed it whatever the outcome.
constexpr Whole fullFever = 240, feverForOwnBlow = 2, feverForEnemyBlow = 10;
constexpr Whole attackKinds = 3, flashFrames = 3;
constexpr Tint hitTint{{1, 0, 0}, 0.7};

void flash(const Clip& figure, Whole& flashing, Whole& timer) {
  flashing = yes;
  timer = flashFrames;
  figure.setTint(hitTint);
}

// On every frame. The flash is foreseen, so that a fighter's first blow finds it made.
void fadeFlash(const Clip& figure, Whole& flashing, Whole& timer) {
  figure.foresee(true, hitTint);
  // The timer is lowered only while a flash is on, since the first test ends the condition early.
  // From 3 it goes to 2, 1 and 0, so the tint is taken off on the third call; a new hit in between
  // starts again at 3.
  if (flashing != yes || --timer >= 1) return;
  flashing = no;
  figure.setTint({});
}

}  // namespace

RealTimeFight::RealTimeFight(Game& owner, Pace pace) : Fight(owner), pace_(pace) {
  for (int k = 1; k <= partySize; ++k) ownFigures_.at(k - 1) = Held(fmt::format("char{}", k));
  for (int j = 1; j <= maxOpponents; ++j) enemyFigures_.at(j - 1) = Held(fmt::format("echar{}", j));
}

void RealTimeFight::resetFighters() {
  rec.winner = no;
  rec.enemyselected = rec.critrandom = 1;
  rec.enemycount = rec.enemytotal;
  rec.fever = Fever::charging;
  rec.fevertimer = 0;
  rec.fevertimermax = fullFever;
  for (int k = 1; k <= partySize; ++k) {
    rec.imalive[k] = Own::standing;
    rec.hitenemytimer[k] = noBlowYet;
    rec.gethitOf[k] = no;
    rec.gethittimer[k] = rec.damage[k] = rec.randomattack[k] = rec.critrnd[k] = rec.dodgernd[k] = rec.tapfever[k] = 1;
    rec.myelementadvOf[k] = 1;
  }
  for (int j = 1; j <= maxOpponents; ++j) {
    // With `enemytotal` 3, slots 1 to 3 stand and the rest count as fallen, so a hit on those
    // cannot lower `enemycount`.
    rec.enemyalive[j] = j <= rec.enemytotal ? yes : no;
    rec.hitmetimer[j] = noBlowYet;
    rec.egethit[j] = no;
    rec.egethittimer[j] = rec.erandomattack[j] = rec.ecritrnd[j] = rec.edodgernd[j] = 1;
    rec.eneelementadvOf[j] = 1;
    rec.enemydamage[j] = rec.enemypow[j];
  }
}

void RealTimeFight::attack(Whole k, Might might) {
  rec.randomattack[k] = game.roll(1, attackKinds);
  playOwn(k, fmt::format("attack{}", rec.randomattack[k]));
  rec.atktimer[k] = rollRest();
  rec.hitenemytimer[k] = ownWindUp;
  rollOwnBlow(k, might);
}

void RealTimeFight::enemyAttack(Whole j, Might might) {
  rec.erandomattack[j] = game.roll(1, attackKinds);
  playEnemy(j, fmt::format("attack{}", rec.erandomattack[j]));
  rec.edodgernd[j] = game.roll(1, 100);
  rec.ecritrnd[j] = game.roll(1, 100);
  rec.eatktimer[j] = rollRest();
  rec.hitmetimer[j] = enemyWindUp;
  rec.enemydamage[j] = rollDamage(game, might);
}

void RealTimeFight::runStrikeClock(Whole k) {
  // The clock is lowered before the second test, so it runs on below zero while a strike is still
  // at 6 or more. No strike is therefore begun anew before it has rolled its blow.
  if (--rec.autofevertimer[k] >= 1 || rec.tapfever[k] >= strikeRolls) return;
  rec.tapfever[k] = strikeBegins;
  rec.autofevertimer[k] = pace_.strikeEvery;
}

void RealTimeFight::runStrike(Whole k, Might might) {
  // The call at 10 plays the run, the call at 6 rolls the blow and gives it a wind-up of 3, and
  // the count then runs down to rest at 0.
  if (rec.tapfever[k] == strikeBegins) {
    rec.randomattack[k] = game.roll(1, attackKinds);
    playOwn(k, fmt::format("fattack{}", rec.randomattack[k]));
  }
  if (rec.tapfever[k] == strikeRolls) {
    rollOwnBlow(k, might);
    rec.hitenemytimer[k] = strikeWindUp;
  }
  if (rec.tapfever[k] > 0) --rec.tapfever[k];
}

void RealTimeFight::rollOwnBlow(Whole k, Might might) {
  rec.dodgernd[k] = game.roll(1, 100);
  rec.critrnd[k] = game.roll(1, 100);
  rec.damage[k] = rollDamage(game, might);
}

// Draws nothing: the rolls were settled when the attack made them, and only `factor` comes from
// the caller at this moment.
Blow RealTimeFight::ownBlow(Whole k, Real factor) const {
  return {outcomeOf(rec.dodgernd[k], rec.critrnd[k]), rec.damage[k], factor};
}

Blow RealTimeFight::enemyBlow(Whole j, Real factor) const {
  return {outcomeOf(rec.edodgernd[j], rec.ecritrnd[j]), rec.enemydamage[j], factor};
}

void RealTimeFight::hitEnemy(Whole j, Blow blow, const Clip& popup, Digits digits) {
  showBlow(rec, popup, blow, digits);
  if (blow.outcome != Outcome::miss) flash(enemyFigure(j), rec.egethit[j], rec.egethittimer[j]);
  takeFrom(rec.enehp[j], blow.loss());
  feedMeter(feverForOwnBlow);
  // The alive flag makes a fall happen once; a further blow on a fallen opponent leaves
  // `enemycount` alone.
  if (rec.enehp[j] >= 1 || rec.enemyalive[j] != yes) return;
  playEnemy(j, "death");
  rec.enemyalive[j] = no;
  --rec.enemycount;
}

void RealTimeFight::hitOwn(Whole k, Whole& hp, Blow blow, const Clip& popup, Digits digits) {
  showBlow(rec, popup, blow, digits);
  if (blow.outcome != Outcome::miss) flash(ownFigure(k), rec.gethitOf[k], rec.gethittimer[k]);
  // `hp` is the caller's own variable, and its reaching 0 changes nothing here: `fall` is a
  // separate call.
  takeFrom(hp, blow.loss());
  feedMeter(feverForEnemyBlow);
}

void RealTimeFight::fadeOwnFlash(Whole k) { fadeFlash(ownFigure(k), rec.gethitOf[k], rec.gethittimer[k]); }

void RealTimeFight::fadeEnemyFlash(Whole j) { fadeFlash(enemyFigure(j), rec.egethit[j], rec.egethittimer[j]); }

void RealTimeFight::fall(Whole k) {
  playOwn(k, "death");
  rec.imalive[k] = Own::fallen;
}

void RealTimeFight::feedMeter(Whole gain) {
  if (rec.fever == Fever::charging) rec.fevertimer += gain;
}

void RealTimeFight::showFeverBar() { feverBar_.in(root).setScaleX(fractionOf(rec.fevertimer, rec.fevertimermax)); }

void RealTimeFight::showFeverSign(bool on) { feverSign_.in(root).stopAt(on ? "on" : "off"); }

void RealTimeFight::endFever() {
  rec.fever = Fever::charging;
  showFeverSign(false);
}

void RealTimeFight::playOwn(Whole k, std::string_view run) { ownFigure(k)["char"].playFrom(run); }

void RealTimeFight::playEnemy(Whole j, std::string_view run) { enemyFigure(j)["char"].playFrom(run); }

}  // namespace solvane
