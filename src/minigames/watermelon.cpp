// Diruv Uvadu: six crabs carry fruit across the beach, turn about from the left and from the right. A press on a crab
// smashes its fruit for a point; a crab that gets across costs a life.
#include <algorithm>
#include <array>

#include "app/sounds.h"
#include "minigames/minigames.h"
#include "minigames/run.h"

namespace solvane {
namespace {

constexpr int crabCount = 6, crabsFromTheLeft = 3;
constexpr Whole highestAboveMarker = 500;
constexpr Whole easySlowest = 10, easyFastest = 19, hardSlowest = 16, hardFastest = 27;
constexpr Whole easyShortestGap = 8, easyLongestGap = 22, hardShortestGap = 6, hardLongestGap = 15;
constexpr Whole losingFrames = 21, comebackFrames = 10;

// Left and right by turns, each crab once in six.
constexpr std::array<Whole, crabCount> nextInCycle{4, 5, 6, 2, 3, 1};  // of crab 1 to 6

// `melonloselife`
namespace Turn {
inline constexpr Whole play = 1, lifeLost = 2, losing = 3, comingBack = 4, over = 99;
}

class Watermelon : public MinigameRun {
public:
  explicit Watermelon(Game& owner) : MinigameRun(owner) {
    game.addScreen("watermelon", Screen::watermelon, [this] { setUp(); });
  }

private:
  void setUp() {
    beginRun(root["char"]);
    rec.crabrun.fill(no);
    rec.crabspeed.fill(1);
    rec.touchmelon.fill(no);
    rec.melonloselifetimer = 1;
    rec.depthgo = no;
    rec.crabrandom = game.roll(1, crabCount);
    rec.crabtimer = game.roll(1, crabCount);
    for (int k = 1; k <= crabCount; ++k) crab(k)["hitbox"].onPress([this, k] { melonz(k); });
    rec.melonloselife = Turn::play;
    addRunLoop([this] {
      if (rec.battlestart == yes) play();
      finishFrame();
    });
    for (int k = 1; k <= crabCount; ++k) {
      const Clip fruit = crab(k)["melon"];
      for (std::string_view part : {"melon", "melonleft", "melonright"}) fruit[part].stopAt(rec.decor[5]);
    }
    rig().playFrom("melonstill");
  }

  // The smash waits for the next frame, and for the crab still to be running then.
  void melonz(int k) {
    if (rec.battlestart != yes || rec.touchmelon[k] != no || rec.melonloselife != Turn::play) return;
    rec.touchmelon[k] = yes;
    rig().playFrom("melonattack");
  }

  void play() {
    if (rec.melonloselife == Turn::play) --rec.crabtimer;
    if (rec.crabtimer < 1) spawn();
    if (rec.depthgo == yes) restack();
    for (int k = 1; k <= crabCount; ++k) {
      if (rec.crabrun[k] == yes) run(k);
    }
    const bool paused = rec.optionsbat == yes;
    for (int k = 1; k <= crabCount; ++k) crab(k).setVisible(!paused);
    paused ? root["optionsbattle"].open() : root["optionsbattle"].close();
    if (rec.melonloselife == Turn::lifeLost) loseLifeNow();
    if (rec.melonloselife == Turn::losing && --rec.melonloselifetimer < 1) comeBack();
    if (rec.melonloselife == Turn::comingBack && --rec.melonloselifetimer < 1) {
      rec.crabtimer = 1;
      rec.melonloselife = Turn::play;
    }
  }

  // A crab still on its way is simply sent back to the start.
  void spawn() {
    rec.crabrandom = nextInCycle[rec.crabrandom - 1];
    const Whole k = rec.crabrandom;
    const Clip runner = crab(k);
    runner.stopAt("run");
    runner["melon"].stopAt("held");
    runner["hitbox"].show();
    runner.setTakesTaps(true);
    rec.crabrun[k] = yes;
    rec.touchmelon[k] = no;
    const Point start = marker(k).position();
    runner.moveTo({start.x, start.y - game.roll(1, highestAboveMarker)});
    rec.crabspeed[k] = hard() ? game.roll(hardSlowest, hardFastest) : game.roll(easySlowest, easyFastest);
    rec.depthgo = yes;
    rec.crabtimer = hard() ? game.roll(hardShortestGap, hardLongestGap) : game.roll(easyShortestGap, easyLongestGap);
  }

  // The lower a crab runs, the nearer it is, and the further in front.
  void restack() {
    std::array<int, crabCount> order{1, 2, 3, 4, 5, 6};
    std::ranges::stable_sort(order, {}, [this](int k) { return crab(k).position().y; });
    for (int k : order) crab(k).bringToFront();
    rec.depthgo = no;
  }

  void run(int k) {
    const Clip runner = crab(k);
    const Point at = runner.position();
    runner.moveTo({at.x + (fromTheLeft(k) ? rec.crabspeed[k] : -rec.crabspeed[k]), at.y});
    if (runner.overlaps(root[fromTheLeft(k) ? "edgeright" : "edgeleft"])) {
      rec.crabrun[k] = no;
      if (rec.melonloselife == Turn::play) rec.melonloselife = Turn::lifeLost;
    }
    if (rec.touchmelon[k] == yes) smash(k);
  }

  void smash(int k) {
    rec.melonrandomsfx = game.roll(1, 3);
    game.jukebox.play(hitmelonsfx[rec.melonrandomsfx - 1]);
    const Clip runner = crab(k);
    runner.playFrom("death");
    runner["melon"].playFrom("burst");
    runner["hitbox"].hide();
    runner.setTakesTaps(false);
    ++rec.miniscore;
    rec.crabrun[k] = no;
  }

  void loseLifeNow() {
    loseLife();
    rec.melonloselifetimer = losingFrames;
    rig().playFrom("melondeath");
    rec.melonloselife = Turn::losing;
    if (rec.lives >= 1) return;
    rec.melonloselife = Turn::over;
    removeCrabs();
    endRun();
    rec.battlestart = no;
  }

  void comeBack() {
    takeOver();
    for (int k = 1; k <= crabCount; ++k) {
      crab(k).moveTo({marker(k).position().x, crab(k).position().y});
      rec.crabrun[k] = no;
    }
    rec.melonloselife = Turn::comingBack;
    rec.melonloselifetimer = comebackFrames;
    rig().playFrom("melonrespawn");
  }

  void removeCrabs() {
    for (int k = 1; k <= crabCount; ++k) {
      crab(k).hide();
      crab(k).remove();
    }
  }

  static bool fromTheLeft(Whole k) { return k <= crabsFromTheLeft; }
  Clip crab(Whole k) const { return root.nth("melon", k); }
  Clip marker(Whole k) const { return root[fromTheLeft(k) ? "spawnx1" : "spawnx2"]; }

  // Drawn within the game's own play, where the crabs hide behind it.
  void showPause() override {}

  void retryPose() override {
    removeCrabs();
    rig().playFrom("melonstill");
  }

  void loseAllLives() override {
    if (rec.melonloselife == Turn::over) return;
    for (int k = 1; k <= crabCount; ++k) crab(k).hide();
    rec.melonloselife = Turn::lifeLost;
  }
};

}  // namespace

void addWatermelon(Game& game) { game.add<Watermelon>(); }

}  // namespace solvane
