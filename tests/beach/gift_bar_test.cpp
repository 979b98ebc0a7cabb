#include <fmt/core.h>

#include "support/ink.h"
#include "support/real_game.h"

namespace solvane {
namespace {

// A gift's stock, up to nine figures, is drawn whole, large enough to read, and within its own tile's share of the
// bar: clear of the stocks beside it.
TEST_F(RealGame, GiftStocksFitTheirTiles) {
  drive("skipintro\ntap stuffs.solvanebt\nwait 2\ntap botui.giftbt");
  for (const char* stock : {"0", "9999", "999999999"}) {
    drive(fmt::format("set gifts1..gifts5 {}\nwait 2", stock));
    const auto texts = textsOnShow(player.platform().stage);
    std::vector<Rect> shown;
    for (const InkedText& text : texts) {
      if (text.text != fmt::format("x{}", stock)) continue;
      SCOPED_TRACE(stock);
      EXPECT_GE(text.glyphPixels, 13);
      EXPECT_FALSE(text.cut);
      for (const Rect& other : shown) EXPECT_FALSE(text.ink.overlaps(other));
      shown.push_back(text.ink);
    }
    EXPECT_EQ(shown.size(), 5U) << stock;
  }
}

}  // namespace
}  // namespace solvane
