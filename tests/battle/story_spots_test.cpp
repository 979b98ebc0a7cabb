// Where the story battle's fighters stand, against what a player must be able to see: no own bar at the feet of
// whoever stands behind, where it reads as the floor that fighter stands on, nor over a face.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "support/real_game.h"

namespace solvane {
namespace {

constexpr double barAbove = 155;                // an own bar stands this far above its fighter's feet
constexpr double barHalfWidth = 38;             // the bar with its element icon
constexpr double feetHalfWidth = 28;            // legs and shoes of a figure as the story battle draws it
constexpr double feetClearance = 12;            // below the shoes, for the bar's own height and the shadow
constexpr double barLeft = 40, barRight = 38;   // the bar with its element icon on the left, from its middle
constexpr double faceHalfWidth = 36;            // a face with the hair or headphones beside it
constexpr double faceLow = 42, faceHigh = 100;  // how far above the feet a face reaches

struct Spot {
  double ownx, y, enemyy, barshift;
};

std::vector<Spot> spots() {
  const Table& table = realAssets().table("story_spots");
  std::vector<Spot> all;
  for (std::size_t row = 0; row < table.size(); ++row) {
    all.push_back({static_cast<double>(table.whole(row, "ownx")), static_cast<double>(table.whole(row, "owny")),
                   static_cast<double>(table.whole(row, "enemyy")), static_cast<double>(table.whole(row, "barshift"))});
  }
  return all;
}

TEST(StorySpots, NoOwnBarRestsOnTheShoesOfAFighterBehind) {
  const std::vector<Spot> all = spots();
  ASSERT_EQ(all.size(), 5U);
  for (std::size_t front = 0; front < all.size(); ++front) {
    for (std::size_t behind = 0; behind < all.size(); ++behind) {
      if (all[behind].y >= all[front].y) continue;
      const double barY = all[front].y - barAbove;
      const bool sideBySide = std::abs(all[front].ownx - all[behind].ownx) >= barHalfWidth + feetHalfWidth;
      const bool atTheirFeet = barY > all[behind].y - feetClearance && barY < all[behind].y + feetClearance;
      EXPECT_TRUE(sideBySide || !atTheirFeet)
          << "the bar of slot " << front + 1 << " at the feet of slot " << behind + 1;
    }
  }
}

TEST(StorySpots, NoOwnBarCrossesTheFaceOfAnother) {
  const std::vector<Spot> all = spots();
  for (std::size_t bar = 0; bar < all.size(); ++bar) {
    const double barX = all[bar].ownx + all[bar].barshift, barY = all[bar].y - barAbove;
    for (std::size_t face = 0; face < all.size(); ++face) {
      if (face == bar) continue;
      const bool level = barY > all[face].y - faceHigh && barY < all[face].y - faceLow;
      const bool across =
          barX + barRight > all[face].ownx - faceHalfWidth && barX - barLeft < all[face].ownx + faceHalfWidth;
      EXPECT_FALSE(level && across) << "the bar of slot " << bar + 1 << " over the face of slot " << face + 1;
    }
  }
}

// A team fills its slots from the first. Two, three or five of them stand round the row of the one in front, so that
// neither half of the field is left bare; four cannot be even.
TEST(StorySpots, ATeamStandsRoundItsFrontFighter) {
  const std::vector<Spot> all = spots();
  ASSERT_EQ(all.size(), 5U);
  const double front = all[2].y;
  for (const std::size_t team : {2U, 3U, 5U}) {
    double sum = 0;
    for (std::size_t slot = 0; slot < team; ++slot) sum += all[slot].y;
    EXPECT_NEAR(sum / static_cast<double>(team), front, 12) << "a team of " << team;
  }
}

// A blow is struck from halfway between the two slots k, so it runs as far off the level as they stand apart.
TEST(StorySpots, BlowsRunStraightAcross) {
  constexpr double offTheLevel = 10;
  const std::vector<Spot> all = spots();
  for (std::size_t slot = 0; slot < all.size(); ++slot) {
    EXPECT_LE(std::abs(all[slot].y - all[slot].enemyy) / 2, offTheLevel) << "slot " << slot + 1;
  }
}

}  // namespace
}  // namespace solvane
