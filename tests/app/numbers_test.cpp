/*
 * Pins down how `addComma` turns whole numbers, fractions and text into grouped digits, with empty
 * text wherever nothing is left to show.
 */
#include "app/numbers.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace solvane {
namespace {

TEST(AddComma, GroupsTheLow32Bits) {
  // Bits above the low 32 are dropped: -1000 becomes 4,294,967,296 - 1000, while 2^32 and the
  // smallest int64 leave zero, which gives empty text. 1050 and 1005 make sure that zeros inside a
  // group are kept.
  for (const auto& [number, text] :
       std::vector<std::pair<int64_t, std::string>>{{0, ""},
                                                    {7, "7"},
                                                    {999, "999"},
                                                    {1000, "1,000"},
                                                    {1050, "1,050"},
                                                    {12'345, "12,345"},
                                                    {1005, "1,005"},
                                                    {1'000'000, "1,000,000"},
                                                    {-1, "4,294,967,295"},
                                                    {-1000, "4,294,966,296"},
                                                    {(int64_t{1} << 32) - 1, "4,294,967,295"},
                                                    {int64_t{1} << 32, ""},
                                                    {std::numeric_limits<int64_t>::max(), "4,294,967,295"},
                                                    {std::numeric_limits<int64_t>::min(), ""}}) {
    EXPECT_EQ(addComma(number), text);
  }
  // Fractions are cut toward zero, so -0.5 counts as zero and not as a negative number.
  EXPECT_EQ(addComma(2.9), "2");
  EXPECT_EQ(addComma(-0.5), "");
  EXPECT_EQ(addComma(1e300), "");
  EXPECT_EQ(addComma(std::nan("")), "");
  // Leading zeros are dropped before grouping, and text that only starts with a number gives
  // nothing, not "12".
  EXPECT_EQ(addComma("000123456"), "123,456");
  EXPECT_EQ(addComma("12 monkeys"), "");
}

}  // namespace
}  // namespace solvane
