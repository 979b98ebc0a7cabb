/*
 * Finds the level that an amount of experience falls in. Both tables are built at compile time
 * from the same growth rows, the unit table with all amounts divided by 10. Each level starts
 * where the one before ends, so the starts rise steadily and a binary search can find the level.
 */
#include "home/levels.h"

#include <algorithm>
#include <array>
#include <span>

namespace solvane {
namespace {

// Up to this level, each level is this much wider than the one before.
struct Growth {
  int upTo;
  int64_t step;
};
constexpr Growth growths[] = {{25, 50},     {50, 100},    {75, 250},   {100, 500},  {150, 1000},
                              {200, 2000},  {300, 4000},  {400, 6000}, {500, 8000}, {600, 10000},
                              {700, 12500}, {800, 15000}, {900, 17500}};

template <int Count>
constexpr std::array<Level, Count> levelTable(int64_t divisor) {
  // With divisor 1, level 1 is 100 wide, so level 2 starts at 100 and is 150 wide, and level 3
  // starts at 250.
  std::array<Level, Count> levels{Level{1, 0, 100 / divisor}};
  const Growth* growth = growths;
  for (int number = 2; number <= Count; ++number) {
    // Level 26 is the first to use the second row. One move at a time is enough, since each row
    // covers many levels, and the last row reaches 900, the longest table.
    if (number > growth->upTo) ++growth;
    const Level& before = levels[number - 2];
    levels[number - 1] = {number, before.start + before.width, before.width + growth->step / divisor};
  }
  return levels;
}

constexpr auto accountLevels = levelTable<900>(1);
constexpr auto unitLevels = levelTable<500>(10);

std::optional<Level> levelIn(std::span<const Level> table, int64_t xp) {
  // Finds the first level that starts above the experience and steps back one: 100 finds account
  // level 3 and gives level 2. Below 0 there is nothing to step back to; beyond the last start the
  // search ends at the table's end and gives the last level.
  const auto next = std::ranges::upper_bound(table, xp, {}, &Level::start);
  return next == table.begin() ? std::nullopt : std::optional(*std::prev(next));
}

}  // namespace

std::optional<Level> accountLevelFor(int64_t xp) { return levelIn(accountLevels, xp); }

std::optional<Level> unitLevelFor(int64_t xp) { return levelIn(unitLevels, xp); }

}  // namespace solvane
