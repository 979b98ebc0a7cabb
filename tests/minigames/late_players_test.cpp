// Every mini-game at both difficulties, played by two test players: one that does nothing, and one that only taps and
// whose every tap lands 8 frames after it saw its moment. The first must lose all five lives; the second must reach a
// prize tier.
#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <functional>
#include <vector>

#include <fmt/core.h>

#include "minigames/tiers.h"
#include "support/real_game.h"

namespace solvane {
namespace {

constexpr int lateness = 8;
constexpr int longestRun = 30 * 60 * 2;

struct Game {
  Whole pick;
  std::string_view label;
  Whole thresholds[6];
};

constexpr Game surf{1, "surf", {20, 40, 70, 100, 125, 150}};
constexpr Game volleyball{2, "volleyball", {30, 60, 90, 120, 150, 200}};
constexpr Game watermelon{3, "watermelon", {40, 80, 120, 160, 200, 250}};
constexpr Game tube{4, "tube", {30, 60, 90, 120, 150, 200}};
constexpr Game treasure{5, "treasure", {12, 24, 36, 48, 60, 100}};
constexpr Game counter{6, "counter", {20, 40, 60, 80, 100, 130}};

class LatePlayer : public RealGame {
protected:
  void enter(const Game& played, Whole difficulty) {
    if (!started_) drive("skipintro");
    started_ = true;
    frame_ = 0;
    rec().gamemode = Mode::minigame;
    rec().gamepick = played.pick;
    rec().difficulty = difficulty;
    for (int k = 1; k <= 6; ++k) {
      rec().scoreneed[k] = played.thresholds[k - 1];
      rec().prize[k] = 10 * Whole{k};
    }
    player.game().jump(played.label);
  }

  Clip at(std::string_view path) { return player.find(path); }

  // A tap decided now, which the game feels `lateness` frames later.
  void tapLate(std::string line) { taps_.push_back({frame_ + lateness, std::move(line)}); }

  void runFrame() {
    player.runFrame();
    ++frame_;
    while (!taps_.empty() && taps_.front().due <= frame_) {
      drive(taps_.front().line);
      taps_.pop_front();
    }
  }

  // Plays until the run is over or has lasted long enough, and then gives up, so that it is paid.
  void playOut(const std::function<void()>& look) {
    while (rec().gameover == no && frame_ < longestRun) {
      look();
      runFrame();
    }
    if (rec().gameover == no) {
      drive("tap gameui.pausebt\nwait 1\ntap optionsbattle.giveupbt\ntap optionsbattle.giveupxx.giveupbt\nwait 2");
    }
    ASSERT_EQ(rec().gameover, yes);
  }

  void expectAllLivesLost() {
    while (rec().gameover == no && frame_ < longestRun) runFrame();
    EXPECT_EQ(rec().gameover, yes);
    EXPECT_EQ(rec().lives, 0);
  }

  void expectPrize(std::string_view what) {
    const int tier = tierPay(rec()).tier;
    fmt::print("{}: {} points, tier {}, in {} frames\n", what, rec().miniscore, tier, frame_);
    EXPECT_GE(tier, 1) << what;
  }

  int frame_ = 0;
  int lastTap_ = -100;

private:
  bool started_ = false;
  struct Tap {
    int due;
    std::string line;
  };
  std::deque<Tap> taps_;
};

// The surfer watches the wave come, and presses once it is close enough.
class SurfPlayer : public LatePlayer {
protected:
  void play(Whole difficulty) {
    enter(surf, difficulty);
    bool pressed = false;
    playOut([&] {
      if (rec().getready != yes) pressed = false;
      if (pressed || rec().getready != yes || at("waves.waves").position().x > 295) return;
      pressed = true;
      tapLate("tap jumpbt");
    });
  }
};

TEST_F(SurfPlayer, EasyIsWonByALatePlayer) {
  play(1);
  expectPrize("surf, easy");
}

TEST_F(SurfPlayer, HardIsWonByALatePlayer) {
  play(2);
  expectPrize("surf, hard");
}

// The volleyball player works out where the next ball to come down will land, and runs there.
class VolleyballPlayer : public LatePlayer {
protected:
  struct Landing {
    Real x;
    int frames;
  };

  // Down to where it would meet the player's head, off the walls as they are drawn.
  Landing landingOf(int k) {
    const Point at = this->at(fmt::format("ball{}", k)).position();
    Real x = at.x, y = at.y, vx = rec().ballxspeed[k], vy = rec().ySpeed[k];
    int frames = 0;
    const Real delay = k == 2 ? rec().ball2delay : k == 3 ? rec().ball3delay : 0;
    if (rec().fallin == yes && delay > 0) frames = static_cast<int>(delay);
    while (y < 500 && frames < 400) {
      y += vy;
      x += vx;
      vy += 0.5;
      if (x < 45 || x > 435) vx = -vx;
      ++frames;
    }
    return {x, frames};
  }

  void play(Whole difficulty) {
    enter(volleyball, difficulty);
    playOut([&] {
      if (rec().loselife != 1 || frame_ - lastTap_ < 9) return;
      Landing next{0, 1000};
      for (int k = 1; k <= (difficulty == 2 ? 3 : 2); ++k) {
        const Landing landing = landingOf(k);
        if (landing.frames < next.frames) next = landing;
      }
      const Real standing = at("boxx.char").position().x;
      const Real target = std::clamp(next.x, 30.0, 450.0);
      if (std::abs(target - standing) < 14) return;
      lastTap_ = frame_;
      tapLate(fmt::format("tapat {} 500", target));
      if (std::abs(target - standing) > 6 * (next.frames - lateness)) tapLate(fmt::format("tapat {} 500", target));
    });
  }
};

TEST_F(VolleyballPlayer, EasyIsWonByALatePlayer) {
  play(1);
  expectPrize("volleyball, easy");
}

TEST_F(VolleyballPlayer, HardIsWonByALatePlayer) {
  play(2);
  expectPrize("volleyball, hard");
}

// The fruit smasher presses where each crab will be once its press lands.
class WatermelonPlayer : public LatePlayer {
protected:
  void play(Whole difficulty) {
    enter(watermelon, difficulty);
    Whole spawns = -1;
    std::array<bool, 7> aimedAt{};
    playOut([&] {
      if (rec().crabrandom != spawns) aimedAt[rec().crabrandom] = false;
      spawns = rec().crabrandom;
      for (int k = 1; k <= 6; ++k) {
        if (aimedAt[k] || rec().crabrun[k] != yes) continue;
        const Point now = at(fmt::format("melon{}", k)).position();
        const Real ahead = now.x + (k <= 3 ? 1 : -1) * rec().crabspeed[k] * (lateness + 1);
        if (ahead < 30 || ahead > 450) continue;
        aimedAt[k] = true;
        tapLate(fmt::format("tapat {} {}", ahead, now.y - 52));
      }
    });
  }
};

TEST_F(WatermelonPlayer, EasyIsWonByALatePlayer) {
  play(1);
  expectPrize("watermelon, easy");
}

TEST_F(WatermelonPlayer, HardIsWonByALatePlayer) {
  play(2);
  expectPrize("watermelon, hard");
}

// The rider looks at the next row that will still be in the way when the press lands, and steers for the nearest
// lane that it leaves clear, a lane clear of the row after it too if there is one as near.
class TubePlayer : public LatePlayer {
protected:
  static constexpr std::array<std::array<int, 2>, 6> blocked{{{1, 2}, {3, 4}, {1, 4}, {2, 3}, {1, 3}, {2, 4}}};
  static constexpr std::array<std::string_view, 4> buttons{"tubeleftbt", "tubemidbt1", "tubemidbt2", "tuberightbt"};

  static bool clear(int arrangement, int lane) {
    return blocked[arrangement - 1][0] != lane && blocked[arrangement - 1][1] != lane;
  }

  void play(Whole difficulty) {
    enter(tube, difficulty);
    int heading = 2;
    playOut([&] {
      if (rec().rockgethit != 1 || frame_ - lastTap_ <= lateness) return;
      // Rows by how soon they are out of the way: the rider's box is from 535 to 640, a row's 56 high.
      std::vector<std::pair<Real, int>> ahead;
      for (int k = 1; k <= 4; ++k) {
        const Clip row = at(fmt::format("rocks{}", k));
        const Real gone = (640 - (row.position().y - 28)) / static_cast<Real>(rec().rockspeed);
        if (rec().rockspawn[k] == yes && gone > lateness + 1) ahead.emplace_back(gone, row.frame());
      }
      std::ranges::sort(ahead);
      if (ahead.empty() || clear(ahead[0].second, heading)) return;
      int best = 0;
      for (int lane = 1; lane <= 4; ++lane) {
        if (!clear(ahead[0].second, lane)) continue;
        const auto cost = [&](int l) {
          return std::abs(l - heading) * 2 - (ahead.size() > 1 && clear(ahead[1].second, l));
        };
        if (best == 0 || cost(lane) < cost(best)) best = lane;
      }
      heading = best;
      lastTap_ = frame_;
      tapLate(fmt::format("tap {}", buttons[best - 1]));
    });
  }
};

TEST_F(TubePlayer, EasyIsWonByALatePlayer) {
  play(1);
  expectPrize("tube, easy");
}

TEST_F(TubePlayer, HardIsWonByALatePlayer) {
  play(2);
  expectPrize("tube, hard");
}

// The diver looks ahead: for each press it might make now, it works out where that would take it, with the animals
// swimming on as they go, and makes the press that keeps it clear longest and brings it nearest its goal.
class TreasurePlayer : public LatePlayer {
protected:
  enum class Press { none, push, stroke };
  struct Plan {
    Press press;
    Real x;
  };
  struct Diver {
    Real x, y, vy, toward;
  };

  static Rect moved(Rect box, Real dx, Real dy) {
    return {box.left + dx, box.top + dy, box.right + dx, box.bottom + dy};
  }

  // Frames until a touch, or `horizon`; and how far from the goal it ends.
  std::pair<int, Real> tryOut(const std::vector<std::pair<int, Plan>>& presses, int horizon) {
    const Clip figure = at("boxx.char");
    const Point start = figure.position();
    const Rect body = moved(at("boxx.char.hitbox").bounds(), -start.x, -start.y);
    const Rect top = at("boxx.topp").bounds(), floor = at("boxx.ground").bounds();
    const Rect chest = at("chest.hitbox").bounds();
    const bool carrying = rec().grabchest == 2;
    Diver diver{start.x, start.y, rec().ySpeeds, rec().clickPoints};
    const Real push = rec().difficulty == 1 ? 3 : 5;
    bool walking = true;
    for (int t = 1; t <= horizon; ++t) {
      for (const auto& [due, plan] : presses) {
        if (due != t) continue;
        const bool onFloor = moved(body, diver.x, diver.y).overlaps(floor);
        const bool atTop = moved(body, diver.x, diver.y).overlaps(top);
        if (plan.press == Press::push && diver.vy < rec().maxyspeed && !onFloor) diver.vy += push;
        if (plan.press == Press::stroke && atTop) continue;
        if (plan.press == Press::stroke) {
          diver.vy = rec().jumpConstants;
          diver.y += diver.vy;
        }
        diver.toward = plan.x;
        walking = true;
      }
      for (int k = 1; k <= 8; ++k) {
        const Clip animal = at(fmt::format("animal{}", k));
        const Real dx = (k <= 4 ? 1 : -1) * static_cast<Real>(rec().animalspeed[k]) * (t - 1);
        if (moved(animal["hitbox"].bounds(), dx, 0).overlaps(moved(body, diver.x, diver.y))) {
          return {t, 1e9};
        }
      }
      const Rect now = moved(body, diver.x, diver.y);
      if (now.overlaps(top)) diver.vy = 1;
      const bool onFloor = now.overlaps(floor);
      diver.vy = diver.vy < rec().maxyspeed ? diver.vy + rec().gravityConstants : rec().maxyspeed;
      if (onFloor) diver.vy = 0;
      diver.y += diver.vy;
      if (walking && std::abs(diver.toward - diver.x) > rec().speeds) {
        diver.x += diver.toward > diver.x ? rec().speeds : -rec().speeds;
      } else {
        walking = false;
      }
      if (!carrying && moved(body, diver.x, diver.y).overlaps(chest)) return {horizon, -1};
      if (carrying && moved(body, diver.x, diver.y).overlaps(top)) return {horizon, -1};
    }
    const Real goalX = (chest.left + chest.right) / 2;
    const Real goalY = carrying ? top.bottom : chest.top;
    const Rect end = moved(body, diver.x, diver.y);
    const Real across = carrying ? 0 : std::abs(goalX - (end.left + end.right) / 2);
    return {horizon, across + std::abs(goalY - (carrying ? end.top : end.bottom))};
  }

  void play(Whole difficulty) {
    enter(treasure, difficulty);
    std::vector<std::pair<int, Plan>> pending;  // by the frame at which each lands
    playOut([&] {
      std::erase_if(pending, [&](const auto& press) { return press.first <= frame_; });
      if (rec().treasurehitme != 1 && rec().treasurehitme != 4) return;
      if (frame_ - lastTap_ < 2) return;
      const Rect chest = at("chest.hitbox").bounds();
      const Real goalX = rec().grabchest == 2 ? at("boxx.char").position().x : (chest.left + chest.right) / 2;
      const Real here = at("boxx.char").position().x;
      const std::array<Plan, 9> choices{{{Press::none, 0},
                                         {Press::push, goalX},
                                         {Press::stroke, goalX},
                                         {Press::push, here},
                                         {Press::stroke, here},
                                         {Press::push, here - 120},
                                         {Press::stroke, here - 120},
                                         {Press::push, here + 120},
                                         {Press::stroke, here + 120}}};
      int best = 0;
      std::pair<int, Real> bestOutcome{-1, 0};
      for (int c = 0; c < std::ssize(choices); ++c) {
        std::vector<std::pair<int, Plan>> presses;
        presses.reserve(pending.size() + 1);
        for (const auto& [due, plan] : pending) presses.emplace_back(due - frame_, plan);
        if (choices[c].press != Press::none) presses.emplace_back(lateness + 1, choices[c]);
        const auto outcome = tryOut(presses, 60);
        if (outcome.first > bestOutcome.first ||
            (outcome.first == bestOutcome.first && outcome.second < bestOutcome.second - 1)) {
          best = c;
          bestOutcome = outcome;
        }
      }
      const Plan plan = choices[best];
      if (plan.press == Press::none) return;
      lastTap_ = frame_;
      pending.emplace_back(frame_ + lateness + 1, plan);
      tapLate(fmt::format("tapat {} {}", std::clamp(plan.x, 10.0, 470.0), plan.press == Press::push ? 700 : 300));
    });
  }
};

TEST_F(TreasurePlayer, EasyIsWonByALatePlayer) {
  play(1);
  expectPrize("treasure, easy");
}

TEST_F(TreasurePlayer, HardIsWonByALatePlayer) {
  play(2);
  expectPrize("treasure, hard");
}

// The duellist sees the height of each attack as it starts, and presses the counter for it.
class CounterPlayer : public LatePlayer {
protected:
  void play(Whole difficulty) {
    enter(counter, difficulty);
    bool answered = false;
    playOut([&] {
      if (rec().counterattack != 2) answered = false;
      if (answered || rec().counterattack != 2) return;
      answered = true;
      constexpr std::array<std::string_view, 3> buttons{"highbt", "midbt", "lowbt"};
      tapLate(fmt::format("tap counterbts.{}", buttons[rec().counterrandom - 1]));
    });
  }
};

TEST_F(CounterPlayer, EasyIsWonByALatePlayer) {
  play(1);
  expectPrize("counter, easy");
}

TEST_F(CounterPlayer, HardIsWonByALatePlayer) {
  play(2);
  expectPrize("counter, hard");
}

TEST_F(LatePlayer, EveryGameIsLostByOneWhoDoesNothing) {
  for (const Game& played : {surf, volleyball, watermelon, tube, treasure, counter}) {
    for (const Whole difficulty : {1, 2}) {
      enter(played, difficulty);
      expectAllLivesLost();
    }
  }
}

}  // namespace
}  // namespace solvane
