/*
 * Fills a record with six rising score thresholds and their prizes, then checks what tierPay makes
 * of scores below, on and beyond them.
 */
#include "minigames/tiers.h"

#include <gtest/gtest.h>

namespace solvane {
namespace {

TEST(Tiers, EachTierPaysAndShowsItsRow) {
  Record rec;
  const Whole thresholds[] = {12, 24, 36, 48, 60, 100};
  for (int k = 1; k <= 6; ++k) {
    rec.scoreneed[k] = thresholds[k - 1];
    rec.prize[k] = Whole{k} * 100;
  }
  struct Row {
    Whole score = 0, premium = 0;
    int tier = 0;
    Whole xp = 0, amount = 0, currency = 0;
    std::optional<Whole> next;
  };
  // A score equal to a threshold already earns its tier: 59 stays in tier 4, 60 enters tier 5. The
  // xp expected is 5 * tier * premium, so 5 * 4 * 2 = 40.
  for (const Row& row : {Row{11, 1, 0, 0, 0, no, 12}, Row{12, 1, 1, 5, 100, no, 24}, Row{59, 2, 4, 40, 400, no, 60},
                         Row{60, 1, 5, 25, 500, yes, 100}, Row{5000, 2, 6, 60, 600, yes, std::nullopt}}) {
    rec.miniscore = row.score;
    rec.premium = row.premium;
    const TierPay pay = tierPay(rec);
    EXPECT_EQ(pay.tier, row.tier) << row.score;
    EXPECT_EQ(pay.stars, row.tier + 1) << row.score;
    EXPECT_EQ(pay.xp, row.xp) << row.score;
    EXPECT_EQ(pay.amount, row.amount) << row.score;
    EXPECT_EQ(pay.currency, row.currency) << row.score;
    EXPECT_EQ(pay.next, row.next) << row.score;
  }
}

}  // namespace
}  // namespace solvane
