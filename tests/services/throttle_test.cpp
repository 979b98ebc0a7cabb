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

TEST(Throttle, WhatIsTakenIsGivenBackUnlessItIsKept) {
  Throttle throttle(2, 1.0 / 10);
  double now = 1000;
  {
    const Taken right(throttle, "a", now);
    ASSERT_TRUE(right.taken());
  }
  EXPECT_EQ(throttle.remembered(now), 0U);  // as good as new again
  {
    Taken wrong(throttle, "a", now);
    wrong.keep();
    // Under way at once, two may take what is left, and no more, though neither is known to count yet.
    const Taken second(throttle, "a", now), third(throttle, "a", now);
    EXPECT_TRUE(second.taken());
    EXPECT_FALSE(third.taken());
  }
  EXPECT_TRUE(throttle.take("a", now));  // the second's, given back
  EXPECT_FALSE(throttle.allows("a", now));
}

// The server gives an IPv4 address as itself and an IPv6 one as its /64; a guess counts by the /56.
TEST(GuessingNetwork, AnIPv6ClientCountsByItsSlash56AndAnIPv4OneAsItself) {
  const std::pair<const char*, const char*> cases[] = {
      {"192.0.2.7", "192.0.2.7"},
      {"2001:db8:56::", "2001:db8:56::"},
      {"2001:db8:56:1f::", "2001:db8:56::"},
      {"2001:db8:56:ff::", "2001:db8:56::"},
      {"2001:db8:56:100::", "2001:db8:56:100::"},
      {"2001:db8:56:ab12::", "2001:db8:56:ab00::"},
      {"::ffff:192.0.2.7", "::ffff:192.0.2.7"},
      {"?", "?"},
      {"", ""},
  };
  for (const auto& [client, counted] : cases) EXPECT_EQ(guessingNetworkOf(client), counted) << client;
}

}  // namespace
}  // namespace solvane::services
