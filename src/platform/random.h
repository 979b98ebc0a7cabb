// The one source of chance for the game's rules. Decoration never draws from it.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>

namespace solvane {

class Random {
public:
  explicit Random(uint64_t seed) : engine_(seed) {}
  virtual ~Random() = default;

  // From 0 up to, but not including, 1.
  virtual double fraction() { return static_cast<double>(engine_() >> 11) * 0x1p-53; }

  // A whole number from `low` to `high`, both included. Takes one fraction.
  int64_t between(int64_t low, int64_t high) {
    return low + static_cast<int64_t>(std::floor(fraction() * static_cast<double>(high - low + 1)));
  }

private:
  std::mt19937_64 engine_;
};

}  // namespace solvane
