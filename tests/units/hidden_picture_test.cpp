#include "support/real_game.h"

namespace solvane {
namespace {

// The hidden picture's buttons stand clear of the name and the line of the viewer that it opens over, and of each
// other where it has two.
TEST_F(RealGame, HiddenPictureButtonsStandClearOfTheViewerBehind) {
  drive(
      "skipintro\ntap botbar.unitsbt\ntap nekocolbt\nwait 2\ntap catbox.us1.btbt\nwait 1\ntap petshow.viewbt\nwait 1");
  const Clip root = player.game().root;
  for (const int picture : {2, 96}) {
    root["easter"].stopAt(picture);
    for (const char* button : {"easter.closebt", "easter.fullbt"}) {
      if (!root.at(button).onShow()) continue;
      for (const char* label :
           {"chibishowz.namex", "chibishowz.creditsx", "potraitshow.namex", "potraitshow.creditsx"}) {
        EXPECT_FALSE(root.at(button).bounds().overlaps(root.at(label).bounds())) << button << " over " << label;
      }
    }
    EXPECT_FALSE(picture == 96 && root.at("easter.closebt").bounds().overlaps(root.at("easter.fullbt").bounds()));
  }
}

}  // namespace
}  // namespace solvane
