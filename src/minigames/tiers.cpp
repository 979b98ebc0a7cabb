#include "minigames/tiers.h"

#include <fmt/core.h>

#include "battle/rewards.h"

namespace solvane {
namespace {

constexpr Whole xpPerTier = 5;

}  // namespace

TierPay tierPay(const Record& rec) {
  const int tier = rewardTier(rec);
  TierPay pay{.tier = tier,
              .xp = xpPerTier * tier * rec.premium,
              .amount = tier > 0 ? rec.prize[tier] : 0,
              .currency = tier >= firstGemTier ? yes : no,
              .stars = tier + 1,
              .next = tier < topTier ? fmt::format("Next:{}", rec.scoreneed[tier + 1]) : "Max Reward"};
  return pay;
}

}  // namespace solvane
