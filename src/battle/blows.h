// A blow: rolling it, showing it in a `damage_popup`, and hearing it.
#pragma once

#include "app/game.h"
#include "state/saturating.h"

namespace solvane {

// What a blow is rolled from: `power` and a random share of `spread`, times the element's `factor`.
struct Might {
  Whole spread, power;
  Real factor;
};

// Takes one random fraction.
Whole rollDamage(Game& game, Might might);

enum class Outcome { miss, critical, hit };

// Both rolls are from 1 to 100, as a rule.
inline constexpr Whole dodgeBelow = 6, criticalBelow = 6;

constexpr Outcome outcomeOf(Whole dodgeRoll, Whole critRoll, Whole critBelow = criticalBelow) {
  return dodgeRoll < dodgeBelow ? Outcome::miss : critRoll < critBelow ? Outcome::critical : Outcome::hit;
}

struct Blow {
  Outcome outcome;
  Whole damage;  // as rolled
  Real factor;   // for the popup's marker

  // What it costs the one who is struck.
  Whole loss() const {
    return outcome == Outcome::miss ? 0 : outcome == Outcome::critical ? saturatingProduct(2, damage) : damage;
  }
};

// "1234" or "1,234".
enum class Digits { plain, grouped };

// Also asks for the blow's sound.
void showBlow(Record& rec, const Clip& popup, Blow blow, Digits digits);
void showHeal(const Clip& popup, Whole amount);

// Once in a step: plays one of each kind of sound asked for.
void playBlowSounds(Game& game);

}  // namespace solvane
