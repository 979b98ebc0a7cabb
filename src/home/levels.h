// The level tables: what level an amount of experience comes to.
#pragma once

#include <cstdint>
#include <optional>

namespace solvane {

struct Level {
  int64_t number;
  int64_t start;  // the experience at which it begins
  int64_t width;  // how much more it takes to reach the next

  bool operator==(const Level&) const = default;
};

// Levels 1 to 900, and 1 to 500; the last has no end. Experience below 0 has no level.
std::optional<Level> accountLevelFor(int64_t xp);
std::optional<Level> unitLevelFor(int64_t xp);

}  // namespace solvane
