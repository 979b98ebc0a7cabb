#include <utility>

#include "support/ink.h"
#include "support/real_game.h"

namespace solvane {
namespace {

// With room between them for the eye: 4 units, 6 pixels.
bool apart(const Rect& a, const Rect& b) {
  constexpr double gap = 4;
  return a.right + gap <= b.left || b.right + gap <= a.left || a.bottom + gap <= b.top || b.bottom + gap <= a.top;
}

// A row with the longest name and the largest score keeps both whole and readable, apart from each other, with the
// number under the name as well when it is shown.
TEST_F(RealGame, BoardRowsKeepLongNamesAndLargeScoresApart) {
  drive(R"(skipintro
set o28 2
set leaderboardpick 12
jump ranking
wait 2
reply "" 200
wait 1
reply "idx0=987654321&namex0=WWWWWWWWWWWWWWWW&highscore10x0=4294967295&namex1=mmmmmmmmmmmmmmmm&highscore10x1=999999999" 200
wait 40
tap hidbt
tap hidbt
tap hidbt
tap hidbt
tap hidbt
wait 1
expect rank0.idx:text == "987,654,321")");
  const auto texts = textsOnShow(player.platform().stage);
  const InkedText idx = inkOf(texts, "987,654,321");
  for (const auto& [name, score] :
       {std::pair{"WWWWWWWWWWWWWWWW", "Score: 4,294,967,295"}, std::pair{"mmmmmmmmmmmmmmmm", "Score: 999,999,999"}}) {
    SCOPED_TRACE(name);
    const InkedText named = inkOf(texts, name), scored = inkOf(texts, score);
    EXPECT_GE(named.glyphPixels, 14);  // the height of an m, for the name in small letters
    EXPECT_GE(scored.glyphPixels, 14);
    EXPECT_FALSE(named.cut);
    EXPECT_FALSE(scored.cut);
    EXPECT_TRUE(apart(named.ink, scored.ink));
    EXPECT_FALSE(idx.ink.overlaps(named.ink));
    EXPECT_FALSE(idx.ink.overlaps(scored.ink));
  }
}

}  // namespace
}  // namespace solvane
