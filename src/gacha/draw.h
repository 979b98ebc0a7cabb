// Settles a whole pull at once, before any of it is shown: the price, a rarity and a unit for every ball, new units
// owned, duplicates turned into gifts, the counters, and what the reveal shows.
#pragma once

#include <functional>

#include "state/record.h"

namespace solvane {

// A whole number from `low` to `high`: the game's one source of chance.
using Roll = std::function<Whole(Whole low, Whole high)>;

// By `gachapick`, `rateupgacha` and `rateup1` to `rateup3`. Takes the price without testing the balance: every way
// in has tested it against the same price.
void settlePull(Record& rec, const Roll& roll);

// What a ball turned out to be.
struct Ball {
  Whole unit, rarity;
  bool isNew;
};

// One ball: the rarity roll, the rate-up roll (drawn for every ball), then a unit roll if the rate-up did not choose.
Ball drawBall(Record& rec, const Roll& roll, Whole& rarityRoll, Whole& rateUpRoll);

}  // namespace solvane
