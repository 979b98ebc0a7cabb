/*
 * Checks that 64-bit sums, differences and products stop at the end of the range they would pass,
 * first on pairs from a table, then on longer sums, totals changed in place and arrays, where
 * every step is clamped before the next.
 */
#include "state/saturating.h"

#include <array>
#include <vector>

#include <gtest/gtest.h>

namespace solvane {
namespace {

constexpr int64_t most = mostWhole, least = leastWhole;

struct Case {
  int64_t a, b, sum, difference, product;
};

TEST(Saturating, StopsAtTheEdgeThatTheResultWouldPass) {
  // The two ends are not symmetric: 2^62 times 2 is 2^63, one past most, so it is clamped, while
  // -2^62 times 2 is exactly least. For the same reason 0 - least and least * -1 both give most.
  for (const Case& c : std::vector<Case>{
           {2, 3, 5, -1, 6},
           {-7, 4, -3, -11, -28},
           {0, least, least, most, 0},
           {most, 0, most, most, 0},
           {most, 1, most, most - 1, most},
           {most - 5, 240, most, most - 245, most},
           {most, most, most, 0, most},
           {least, -1, least, least + 1, most},
           {least, 1, least + 1, least, least},
           {least, least, least, 0, most},
           {most, least, -1, most, least},
           {-1, most, most - 1, least, -most},
           {1, least, least + 1, most, least},
           {int64_t{1} << 62, 2, (int64_t{1} << 62) + 2, (int64_t{1} << 62) - 2, most},
           {-(int64_t{1} << 62), 2, -(int64_t{1} << 62) + 2, -(int64_t{1} << 62) - 2, least},
           {-(int64_t{1} << 62), -2, -(int64_t{1} << 62) - 2, -(int64_t{1} << 62) + 2, most},
       }) {
    SCOPED_TRACE(testing::Message() << c.a << " and " << c.b);
    EXPECT_EQ(saturatingSum(c.a, c.b), c.sum);
    EXPECT_EQ(saturatingDifference(c.a, c.b), c.difference);
    EXPECT_EQ(saturatingProduct(c.a, c.b), c.product);
    EXPECT_EQ(saturatingProduct(c.b, c.a), c.product);
  }
}

TEST(Saturating, TakesLongSumsFromTheLeftAndChangesTotalsInPlace) {
  EXPECT_EQ(saturatingSum(1, 2, 3, -3), 3);
  // Clamping only the exact sum would leave most here; clamped step by step, the total waits at
  // most and then drops by 3.
  EXPECT_EQ(saturatingSum(most, most, most, -3), most - 3);
  EXPECT_EQ(saturatingSum(least, -1, 10), least + 10);

  int64_t balance = most - 100;
  addTo(balance, 1000);
  EXPECT_EQ(balance, most);
  takeFrom(balance, 10);
  EXPECT_EQ(balance, most - 10);
  // Taking 10 passes the edge by 7, and that 7 is forgotten, so giving 10 back ends at least + 10,
  // not least + 3.
  balance = least + 3;
  takeFrom(balance, 10);
  EXPECT_EQ(balance, least);
  takeFrom(balance, -10);
  EXPECT_EQ(balance, least + 10);

  EXPECT_EQ(saturatingTotal(std::array<int64_t, 3>{1, 2, 3}), 6);
  EXPECT_EQ(saturatingTotal(std::array<int64_t, 4>{most, most, 5, -4}), most - 4);
  EXPECT_EQ(saturatingTotal(std::array<int64_t, 0>{}), 0);
}

}  // namespace
}  // namespace solvane
