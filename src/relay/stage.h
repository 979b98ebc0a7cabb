// How a relay stage is made from its arena and number, and what the player brings to each arena.
// Arena N (1 to 6) fields and meets the units of rarity band N.
#pragma once

#include <algorithm>
#include <span>

#include "app/roster.h"

namespace solvane {

inline constexpr int arenaCount = 6;

// The rarity band of an arena; its pool places count from its first unit.
const RarityBand& arenaBand(Whole arena);
inline Whole bandSize(const RarityBand& band) { return band.lastUnit - band.firstUnit + 1; }

// The highest stage that is fought. One stage takes at least a second of play, so a billion of them is more than thirty
// years of unbroken winning; a stored stage beyond it can only come from a damaged store, and is fought as this one.
// Every price of the stage, and the enemy's blows, stay far inside 64 bits.
inline constexpr Whole highestStage = 1'000'000'000;
inline Whole playableStage(Whole stored) { return std::clamp<Whole>(stored, 1, highestStage); }

// Stages 1-50 take the elements in turn; from 51 on, in runs of ten.
Whole stageElement(Whole stage);

// By arena and by the hundred stages; from 801 on, nothing changes.
Real strengthOf(Whole arena, Whole stage);
Whole gemsOf(Whole stage);

// The units that may be met in an arena for an element, in the order of the roll.
std::span<const Whole> poolOf(Whole arena, Whole element);

// Fills the stage of `arenapick` and `o`: element, strength, rewards, the opponent's hit points and attack, and the
// opponent, for which it takes the one random draw from `roll`, 1 to the pool's size.
template <class Roll>
void generateStage(Record& rec, Roll roll);

// Counts the owned units of each arena's band, with their levels, hit points and attack.
void countArenas(Record& rec);

void fillStage(Record& rec);

template <class Roll>
void generateStage(Record& rec, Roll roll) {
  fillStage(rec);
  const std::span<const Whole> pool = poolOf(rec.arenapick, rec.eneelement);
  rec.randomenemy = roll(Whole{1}, static_cast<Whole>(pool.size()));
  rec.enemy[1] = pool[static_cast<std::size_t>(rec.randomenemy - 1)];
}

}  // namespace solvane
