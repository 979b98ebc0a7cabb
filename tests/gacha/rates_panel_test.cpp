#include <fmt/core.h>

#include "support/ink.h"
#include "support/real_game.h"

namespace solvane {
namespace {

// Every ticket count, from none to the largest that a balance shows, stands clear of its ticket's name and stays
// whole and large enough to read.
TEST_F(RealGame, TicketCountsStandClearOfTheirNames) {
  drive("skipintro\ntap botbar.gachabt\nwait 20");
  for (const char* count : {"0", "12", "999", "4294967295"}) {
    drive(fmt::format("set o2 {0}\nset o3 {0}\ntap gachacoinbt\nwait 1\ntap ticketsbt\nwait 12", count));
    const auto texts = textsOnShow(player.platform().stage);
    const InkedText five = inkOf(texts, "Five-star ticket"), six = inkOf(texts, "Six-star ticket");
    for (const InkedText& shown : texts) {
      if (shown.text != count) continue;
      SCOPED_TRACE(count);
      EXPECT_FALSE(shown.ink.overlaps(five.ink));
      EXPECT_FALSE(shown.ink.overlaps(six.ink));
      EXPECT_GE(shown.glyphPixels, 14);
      EXPECT_FALSE(shown.cut);
    }
    EXPECT_EQ(std::ranges::count(texts, std::string(count), &InkedText::text), 2) << count;
  }
}

}  // namespace
}  // namespace solvane
