// What each kind of pull costs and gives: its price, its balls and the rarity of each roll from 1 to 1000.
#pragma once

#include <array>
#include <span>

#include "state/record.h"

namespace solvane {

// Also the frames of the currency icon `coingem` and of the retry group.
enum class Currency { shells = 1, gems, fiveStarTickets, sixStarTickets };

inline constexpr Whole rarityRollTop = 1000, rateUpRollTop = 10;

// A rarity below the first bound is 1; from bound n up to bound n + 1 it is n + 1, the fifth bound itself still being
// a five-star, and above the fifth a six-star. The sixth bound is the top of the scale.
using Bounds = std::array<Whole, 6>;

struct PullKind {
  Whole price;
  Currency currency;
  int balls;
  Bounds bounds;
};

inline constexpr Bounds shellBounds{350, 670, 870, 970, 995, 1000}, gemBounds{0, 0, 500, 870, 970, 1000},
    fiveStarBounds{0, 0, 0, 0, 950, 1000}, sixStarBounds{0, 0, 0, 0, 0, 1000};

// By `gachapick`, from 1.
inline constexpr std::array pullKinds{PullKind{100, Currency::shells, 1, shellBounds},
                                      PullKind{1000, Currency::shells, 10, shellBounds},
                                      PullKind{5, Currency::gems, 1, gemBounds},
                                      PullKind{50, Currency::gems, 10, gemBounds},
                                      PullKind{1, Currency::fiveStarTickets, 1, fiveStarBounds},
                                      PullKind{1, Currency::sixStarTickets, 1, sixStarBounds}};

// A kind out of range is the first.
const PullKind& pullKindOf(Whole gachapick);
bool isTenPull(Whole gachapick);

Whole rarityFor(const Bounds& bounds, Whole roll);

Whole& balanceOf(Record& rec, Currency currency);
Whole balanceOf(const Record& rec, Currency currency);
bool canAfford(const Record& rec, Whole gachapick);

// The units that a rarity draws from; 146 to 150 are in none.
struct Pool {
  Whole first, size;
};
Pool poolOf(Whole rarity);

// By rarity: which gift stock a duplicate adds to (1 to 5), the opening sound (`starsound`) and the chest's look.
Whole giftKindOf(Whole rarity);
Whole starSoundOf(Whole rarity);
Whole chestLookOf(Whole maxrarity);

}  // namespace solvane
