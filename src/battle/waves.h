// What a story stage or a challenge fields, wave by wave: data/enemy_kinds.tsv and data/waves.tsv.
#pragma once

#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/assets/table.h"
#include "state/record.h"

namespace solvane {

inline constexpr int enemySlots = 5;

struct EnemyKind {
  std::string name;
  Whole hp = 0, attack = 0, turn = 0;
};

// A kind of 0 leaves the slot empty.
struct Wave {
  std::array<Whole, enemySlots> kinds{}, elements{};
};

class EnemyTables {
public:
  EnemyTables(const Table& kinds, const Table& waves);

  // Null for a number that names no kind.
  const EnemyKind* kind(Whole number) const;

  // Empty for a fight that has no entry: it keeps the enemies that it starts with.
  const std::vector<Wave>& wavesOf(Whole mode, Whole stage) const;

  // Every entry, by mode and stage.
  const std::map<std::pair<Whole, Whole>, std::vector<Wave>>& entries() const { return waves_; }

private:
  std::map<Whole, EnemyKind> kinds_;
  std::map<std::pair<Whole, Whole>, std::vector<Wave>> waves_;
};

// An enemy's attack or hit points at a level: its kind's, and a fifth of that again for every level.
Whole atLevel(Whole base, Whole level);

// "Water " to "Dark ": a word with a space after it, to stand before a name. Empty outside 1 to 5.
std::string_view elementWord(Whole element);

}  // namespace solvane
