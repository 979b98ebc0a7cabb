// Every wave of every story stage and challenge, as a player sees it once it has come in: each enemy whole on the
// field, clear of the buttons above it and the team's panel below, with its bar and counter over nobody else.
#include <fmt/core.h>

#include "support/real_game.h"

namespace solvane {
namespace {

constexpr double leeway = 12;  // how far a box may reach into a neighbour's: a box is emptier than what it holds

bool onTopOfOneAnother(const Rect& one, const Rect& other) {
  const Rect both = one.clippedTo(other);
  return both.width() > leeway && both.height() > leeway;
}

bool within(const Rect& box, const Rect& field) {
  return box.left >= field.left && box.right <= field.right && box.top >= field.top && box.bottom <= field.bottom;
}

std::string shown(const Rect& r) {
  return fmt::format("({:.0f}, {:.0f})-({:.0f}, {:.0f})", r.left, r.top, r.right, r.bottom);
}

struct Fight {
  Whole mode, stage, waves;
};

std::vector<Fight> everyFight() {
  std::vector<Fight> all;
  for (Whole stage = 1; stage <= 125; ++stage) all.push_back({4, stage, stage % 5 == 0 ? 1 : 3});
  for (Whole number = 1; number <= 32; ++number) all.push_back({5, number, 3});
  return all;
}

TEST_F(RealGame, EveryEnemyOfEveryWaveStandsWholeAndApart) {
  drive("skipintro\nset lagreducer 2\nset totalinbattle 5");
  const Clip root = player.game().root;
  for (const Fight& fight : everyFight()) {
    for (Whole w = 1; w <= fight.waves; ++w) {
      if (w == 1) {
        rec().gamemode = fight.mode;
        rec().playstage = fight.stage;
        drive("jump home\nwait 1\njump storybattle\nwait 1");
      } else {
        rec().wave = w;
        rec().getenemyinfo = 2;
        drive("wait 1");
      }
      const Rect field{0, std::max(root["autobt"].bounds().bottom, root["wavesx"].bounds().bottom), stageWidth,
                       root["storyui"].bounds().top};
      SCOPED_TRACE(fmt::format("{} {} wave {}", fight.mode == 4 ? "stage" : "challenge", fight.stage, w));
      std::vector<std::pair<int, Rect>> figures, marks;
      for (int k = 1; k <= 5; ++k) {
        const Clip slot = root.nth("echar", k);
        if (!slot.onShow()) continue;
        figures.emplace_back(k, slot["char"].bounds());
        for (const char* mark : {"ebar", "turnsx", "arrowx"}) marks.emplace_back(k, slot[mark].bounds());
      }
      for (const auto& [k, box] : figures) {
        EXPECT_TRUE(within(box, field)) << "slot " << k << " at " << shown(box);
        for (const auto& [j, other] : figures) {
          EXPECT_FALSE(j < k && onTopOfOneAnother(box, other))
              << "slots " << j << " and " << k << " at " << shown(other) << " and " << shown(box);
        }
      }
      for (const auto& [k, box] : marks) {
        EXPECT_TRUE(within(box, field)) << "a mark of slot " << k << " at " << shown(box);
        for (const auto& [j, other] : figures) {
          EXPECT_FALSE(j != k && onTopOfOneAnother(box, other)) << "a mark of slot " << k << " over slot " << j;
        }
        for (const auto& [j, other] : marks) {
          EXPECT_FALSE(j < k && onTopOfOneAnother(box, other)) << "marks of slots " << j << " and " << k;
        }
      }
    }
  }
}

}  // namespace
}  // namespace solvane
