// The eighteen rate-up banners of data/banners.tsv, and the five units that the equal banner shows in turn.
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "platform/assets/assets.h"
#include "state/record.h"

namespace solvane {

struct Banner {
  std::string title;
  Whole six, fiveA, fiveB;  // `rateup1` to `rateup3`
};

inline constexpr std::array<Whole, 5> equalShowcase{122, 64, 71, 70, 124};

class Banners {
public:
  explicit Banners(const Assets& assets);
  Whole count() const { return std::ssize(banners_); }
  // Pages count from 1; one out of range is the first.
  const Banner& page(Whole number) const;

private:
  std::vector<Banner> banners_;
};

// The unit after `unit` in the showcase's turn; one that is not in the turn stays.
Whole nextInShowcase(std::span<const Whole> turn, Whole unit);

}  // namespace solvane
