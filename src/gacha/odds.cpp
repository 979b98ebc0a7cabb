/*
 * Answers questions about a pull by table and threshold: a kind leads to its price, currency and
 * bounds, a roll and those bounds to a rarity, and the rarity to a pool, gift, sound or chest.
 * Nothing is stored here; balanceOf hands out a reference through which a caller can change the
 * record.
 */
#include "gacha/odds.h"

#include <algorithm>

#include "gacha/reveal.h"

namespace solvane {

const PullKind& pullKindOf(Whole gachapick) {
  if (gachapick < 1 || gachapick > std::ssize(pullKinds)) return pullKinds.front();
  return pullKinds[static_cast<std::size_t>(gachapick - 1)];
}

bool isTenPull(Whole gachapick) { return pullKindOf(gachapick).balls > 1; }

// With gemBounds, 499 gives 3, 500 gives 4, 870 to 970 give 5 and 971 gives 6. With sixStarBounds
// every roll from 1 up gives 6, as the inclusive fifth bound is 0.
Whole rarityFor(const Bounds& bounds, Whole roll) {
  if (roll < bounds[0]) return 1;
  if (roll < bounds[1]) return 2;
  if (roll < bounds[2]) return 3;
  if (roll < bounds[3]) return 4;
  if (roll <= bounds[4]) return 5;
  return 6;
}

Whole& balanceOf(Record& rec, Currency currency) {
  switch (currency) {
    case Currency::gems: return rec.o1;
    case Currency::fiveStarTickets: return rec.o2;
    case Currency::sixStarTickets: return rec.o3;
    default: return rec.gold;
  }
}

Whole balanceOf(const Record& rec, Currency currency) {
  switch (currency) {
    case Currency::gems: return rec.o1;
    case Currency::fiveStarTickets: return rec.o2;
    case Currency::sixStarTickets: return rec.o3;
    default: return rec.gold;
  }
}

bool canAfford(const Record& rec, Whole gachapick) {
  const PullKind& kind = pullKindOf(gachapick);
  return balanceOf(rec, kind.currency) >= kind.price;
}

Pool poolOf(Whole rarity) {
  switch (rarity) {
    case 5: return {61, 60};
    case 6: return {121, 25};
    default: return {(std::clamp<Whole>(rarity, 1, 4) - 1) * 15 + 1, 15};
  }
}

// Rarities 1 and 2 share stock 1.
Whole giftKindOf(Whole rarity) { return std::clamp<Whole>(rarity - 1, 1, 5); }

Whole starSoundOf(Whole rarity) {
  if (rarity >= 6) return OpeningSound::sixStar;
  return rarity == 5 ? OpeningSound::fiveStar : OpeningSound::common;
}

Whole chestLookOf(Whole maxrarity) {
  if (maxrarity >= 6) return 3;
  return maxrarity == 5 ? 2 : 1;
}

}  // namespace solvane
