#include <fmt/core.h>

#include "support/real_game.h"

namespace solvane {
namespace {

// No stage of any world, with all that it may carry (its number, a lock, the new mark, a crown), lies under the
// controls at the top of the map, whatever the difficulty.
TEST_F(RealGame, NoStageLiesUnderTheMapsControls) {
  constexpr double newMarkBob = 5;  // how far the new mark rises as it bobs
  drive("skipintro\ntap botbar.playbt\nwait 1\ntap questbt\nwait 1");
  const Clip root = player.game().root;
  const char* controls[] = {"mapbackbt", "diffs", "guidebt2", "mapprevbt", "mapinfo", "mapnextbt", "topbar"};
  for (Whole difficulty = 1; difficulty <= 3; ++difficulty) {
    for (Whole world = 1; world <= 7; ++world) {
      drive(fmt::format("set questdifficulty {}\nset world {}\nwait 1", difficulty, world));
      ASSERT_EQ(root["shapes"].frame(), world);
      for (int stage = 1; stage <= 15; ++stage) {
        const Clip button = root["shapes"].nth("stg", stage);
        Rect mark = button["newcat"].bounds();
        mark.top -= newMarkBob;
        for (const char* control : controls) {
          const Rect over = root[control].bounds();
          EXPECT_FALSE(button.bounds().overlaps(over))
              << fmt::format("world {} stage {} under {}", world, stage, control);
          EXPECT_FALSE(mark.overlaps(over))
              << fmt::format("world {} stage {}'s new mark under {}", world, stage, control);
        }
      }
    }
  }
}

}  // namespace
}  // namespace solvane
