#include "services/throttle.h"

#include <gtest/gtest.h>

namespace solvane::services {
namespace {

TEST(Throttle, ABurstPassesAndThenOneNowAndThen) {
  Throttle throttle(3, 1.0 / 10);
  double now = 1000;
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(throttle.take("a", now)) << i;
  EXPECT_FALSE(throttle.take("a", now));
  EXPECT_TRUE(throttle.take("b", now));  // each for itself
  now += 9;
  EXPECT_FALSE(throttle.allows("a", now));
  now += 1;
  EXPECT_TRUE(throttle.take("a", now));
  EXPECT_FALSE(throttle.allows("a", now));
}

TEST(Throttle, ForgetsThoseThatHaveMadeItAllUpAndNoOneElse) {
  Throttle throttle(2, 1.0 / 10);  // from empty to full in 20 seconds
  double now = 1000;
  EXPECT_TRUE(throttle.allows("asked only", now));
  EXPECT_EQ(throttle.remembered(now), 0U);  // asking is not spending
  throttle.spend("early", now);
  now += 5;
  throttle.spend("late", now);
  throttle.spend("late", now);
  now += 3;
  EXPECT_FALSE(throttle.allows("late", now));
  now += 13;
  EXPECT_EQ(throttle.remembered(now), 1U);
  EXPECT_TRUE(throttle.allows("late", now));
  now += 4;
  EXPECT_EQ(throttle.remembered(now), 0U);

  // A clock set back makes nothing up, and forgets nothing sooner.
  throttle.spend("late", now);
  throttle.spend("late", now);
  EXPECT_FALSE(throttle.allows("late", now - 3600));
  EXPECT_FALSE(throttle.allows("late", now + 9));
  EXPECT_EQ(throttle.remembered(now - 3600), 1U);
}

TEST(Throttle, HoldsAtMostItsShareForgettingTheOneThatSpentLongestAgo) {
  Throttle throttle(1, 1.0 / 100, 3);
  double now = 1000;
  for (const char* who : {"first", "second", "third"}) throttle.spend(who, now++);
  throttle.spend("first", now++);  // spends again, and so is the latest
  throttle.spend("fourth", now++);
  EXPECT_EQ(throttle.remembered(now), 3U);
  EXPECT_TRUE(throttle.allows("second", now));
  for (const char* who : {"first", "third", "fourth"}) EXPECT_FALSE(throttle.allows(who, now)) << who;
}

}  // namespace
}  // namespace solvane::services
