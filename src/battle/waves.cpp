/*
 * Turns two tables into lookups, enemy kinds by number and wave lists by mode and stage. The
 * constructor fills both and throws on a wave row with an unknown mode or a number out of
 * sequence. After that, the two lookup methods only read.
 */
#include "battle/waves.h"

#include <fmt/core.h>

#include "app/unit_stats.h"
#include "platform/assets/asset_error.h"

namespace solvane {
namespace {

constexpr std::string_view wavesFile = "data/waves.tsv";

Whole modeOf(std::string_view word) {
  if (word == "story") return Mode::story;
  if (word == "challenge") return Mode::challenge;
  return 0;
}

}  // namespace

EnemyTables::EnemyTables(const Table& kinds, const Table& waves) {
  for (std::size_t row = 0; row < kinds.size(); ++row) {
    kinds_[kinds.whole(row, "kind")] = {kinds.text(row, "name"), kinds.whole(row, "hp"), kinds.whole(row, "attack"),
                                        kinds.whole(row, "turn")};
  }
  for (std::size_t row = 0; row < waves.size(); ++row) {
    Wave wave;
    for (int slot = 1; slot <= enemySlots; ++slot) {
      wave.kinds.at(slot - 1) = waves.whole(row, fmt::format("kind{}", slot));
      wave.elements.at(slot - 1) = waves.whole(row, fmt::format("element{}", slot));
    }
    const Whole mode = modeOf(waves.text(row, "mode")), stage = waves.whole(row, "stage");
    if (mode == 0) throw AssetError(wavesFile, 0, fmt::format("row {}: no such mode", row + 1));
    auto& entry = waves_[{mode, stage}];
    // A stage's waves must be numbered 1, 2, 3 in row order, because the list position stands in
    // for the number: with two stored, only 3 is accepted.
    if (waves.whole(row, "wave") != std::ssize(entry) + 1) {
      throw AssetError(wavesFile, 0, fmt::format("row {}: the waves of stage {} are out of order", row + 1, stage));
    }
    entry.push_back(wave);
  }
}

const EnemyKind* EnemyTables::kind(Whole number) const {
  const auto found = kinds_.find(number);
  return found == kinds_.end() ? nullptr : &found->second;
}

const std::vector<Wave>& EnemyTables::wavesOf(Whole mode, Whole stage) const {
  // Static, so the returned reference outlives the call when a stage has no waves.
  static const std::vector<Wave> none;
  const auto found = waves_.find({mode, stage});
  return found == waves_.end() ? none : found->second;
}

Whole atLevel(Whole base, Whole level) { return floorToWhole(levelledBase(base, level)); }

// The trailing space belongs to the word, so a name can follow directly; numbers outside 1 to 5
// give empty text.
std::string_view elementWord(Whole element) {
  constexpr std::string_view words[] = {"Water ", "Wind ", "Fire ", "Light ", "Dark "};
  return element >= 1 && element <= std::ssize(words) ? words[element - 1] : "";
}

}  // namespace solvane
