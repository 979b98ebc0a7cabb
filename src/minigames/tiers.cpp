/*
 * Derives the pay and the panel's numbers from the tier that rewardTier finds, and leaves the
 * record unchanged.
 */
#include "minigames/tiers.h"

#include "battle/rewards.h"
#include "state/saturating.h"

namespace solvane {
namespace {

constexpr Whole xpPerTier = 5;

}  // namespace

TierPay tierPay(const Record& rec) {
  const int tier = rewardTier(rec);
  // Tier 3 with a premium of 2 gives 5 * 3 * 2 = 30 xp. At the top tier no further threshold is
  // read.
  TierPay pay{.tier = tier,
              .xp = saturatingProduct(xpPerTier * tier, rec.premium),
              .amount = tier > 0 ? rec.prize[tier] : 0,
              .currency = tier >= firstGemTier ? yes : no,
              .stars = tier + 1,
              .next = tier < topTier ? std::optional(rec.scoreneed[tier + 1]) : std::nullopt};
  return pay;
}

}  // namespace solvane
