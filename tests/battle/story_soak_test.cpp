// Every story stage and every challenge, fought in auto mode to a result, by a strong team and by a new one.
#include <fmt/core.h>

#include "support/real_game.h"

namespace solvane {
namespace {

class StorySoak : public RealGame {
protected:
  void SetUp() override { drive("skipintro\nset automode 2\nset storydifficulty 1"); }

  // Stats are worked out again after every win, so a strong team is made strong again before each fight.
  void fight(Whole mode, Whole stage, Whole level, bool strong) {
    drive(fmt::format("set gamemode {}\nset playstage {}\nset storylevel {}\njump retrybattle", mode, stage, level));
    if (strong) drive("set hp1..hp150 40000\nset atk1..atk150 4000");
    drive("until @screen == \"storybattle\" 5\nuntil victoryscreen:frame == 2 30000");
    results_[rec().winner == yes ? 1 : 0] += 1;
  }

  void fightAll(bool strong) {
    drive("set totalinbattle 5");
    for (Whole stage = 1; stage <= 125; ++stage) fight(Mode::story, stage, stage, strong);
    const Table& challenges = realAssets().table("challenges");
    for (std::size_t row = 0; row < challenges.size(); ++row) {
      int size = 0;
      for (int k = 1; k <= partySize; ++k) {
        const Whole unit = challenges.whole(row, fmt::format("unit{}", k));
        drive(fmt::format("set cunit{} {}", k, unit));
        size += unit > 0;
      }
      const Whole number = challenges.whole(row, "challenge");
      drive(fmt::format("set totalinbattle {}", size));
      fight(Mode::challenge, number, (number + 3) / 4, strong);
    }
  }

  std::array<int, 2> results_{};  // lost, won
};

TEST_F(StorySoak, AStrongTeamWinsEveryFight) {
  fightAll(true);
  EXPECT_EQ(results_[0], 0);
  EXPECT_EQ(results_[1], 125 + 32);
}

TEST_F(StorySoak, ANewTeamComesToAnEndOfEveryFight) {
  fightAll(false);
  EXPECT_EQ(results_[0] + results_[1], 125 + 32);
  EXPECT_GT(results_[0], 0);
}

}  // namespace
}  // namespace solvane
