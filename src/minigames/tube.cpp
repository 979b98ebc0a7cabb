// Vuzo Vuzuvi: the party rides a tube down a river, and steers between four lanes past rows of rocks. Each row that
// goes by is a point; a rock is a crash, and the next unit gets into the tube.
#include <array>

#include "app/sounds.h"
#include "minigames/minigames.h"
#include "minigames/run.h"

namespace solvane {
namespace {

constexpr int rowCount = 4, laneCount = 4, arrangements = 6;
constexpr Whole easyRockSpeed = 25, hardRockSpeed = 30, easyTubeSpeed = 33, hardTubeSpeed = 38;
constexpr Whole easyRowGap = 23, hardRowGap = 15;
constexpr Whole waitingFrames = 34, graceFrames = 10;

// The arrangement sent instead of one that repeats the last, by the one drawn.
constexpr std::array<Whole, arrangements> insteadOf{3, 3, 1, 1, 6, 5};

// `rockgethit`
namespace Rider {
inline constexpr Whole riding = 1, crashed = 2, waiting = 3, newcomer = 4;
}

struct Lane {
  std::string_view marker, button;
  Whole Record::*request;
};

constexpr std::array<Lane, laneCount> lanes{
    Lane{"tubeleft", "tubeleftbt", &Record::goleft}, Lane{"tubemid1", "tubemidbt1", &Record::gomid1},
    Lane{"tubemid2", "tubemidbt2", &Record::gomid2}, Lane{"tuberight", "tuberightbt", &Record::goright}};

class Tube : public MinigameRun {
public:
  explicit Tube(Game& owner) : MinigameRun(owner) {
    game.addScreen("tube", Screen::tube, [this] { setUp(); });
  }

private:
  void setUp() {
    beginRun(root["char"], Scenery::same);
    // The background stays as it is; only the river itself turns stormy on hard.
    root["scenery"].stopAt(hard() ? "storm" : "calm");
    for (const Lane& lane : lanes) {
      rec.*lane.request = no;
      root[lane.button].onPress([this, &lane] { steerFor(lane); });
    }
    rec.rockpick = 1;
    rec.rockspawn.fill(no);
    rec.rocktimer = rec.rockgethit = rec.rockgethittimer = rec.rocksrandomnum = 1;
    rec.rockspeed = hard() ? hardRockSpeed : easyRockSpeed;
    rec.tubespeed = hard() ? hardTubeSpeed : easyTubeSpeed;
    rec.samerandom = 1;
    for (const Lane& lane : lanes) root[lane.marker].hide();
    for (int k = 1; k <= rowCount; ++k) {
      row(k)["hitbox1"].hide();
      row(k)["hitbox2"].hide();
    }
    addRunLoop([this] {
      if (rec.battlestart == yes) play();
      finishFrame();
    });
    rig().playFrom("tubestill");
    rig()["tube"].stopAt(rec.decor[6]);
  }

  void steerFor(const Lane& chosen) {
    if (rec.rockgethit != Rider::riding || rec.battlestart != yes) return;
    for (const Lane& lane : lanes) rec.*lane.request = &lane == &chosen ? yes : no;
  }

  void play() {
    const Clip box = figure()["hitbox"];
    if (rec.rockgethit == Rider::riding) {
      for (int k = 1; k <= rowCount; ++k) {
        if (box.overlaps(row(k)["hitbox1"]) || box.overlaps(row(k)["hitbox2"])) rec.rockgethit = Rider::crashed;
      }
    }
    if (rec.rockgethit == Rider::crashed) crash();
    if (rec.rockgethit == Rider::waiting && --rec.rockgethittimer < 1) nextRider();
    if (rec.rockgethit == Rider::newcomer && --rec.rockgethittimer < 1) rec.rockgethit = Rider::riding;
    steer(box);
    if (--rec.rocktimer < 1) sendRow();
    for (int k = 1; k <= rowCount; ++k) {
      if (rec.rockspawn[k] == yes) fall(k);
    }
  }

  void crash() {
    game.jukebox.play(rockhitsfx);
    rig().playFrom("tubedeath");
    rec.rockgethittimer = waitingFrames;
    loseLife();
    if (rec.lives < 1) {
      endRun();
      rec.battlestart = no;
    }
    rec.rockgethit = Rider::waiting;
  }

  // The river is cleared for the next rider, who gets into the tube where the last one fell.
  void nextRider() {
    for (int k = 1; k <= rowCount; ++k) park(k);
    takeOver();
    rig().playFrom("tuberespawn");
    rec.rockgethittimer = graceFrames;
    rec.rockgethit = Rider::newcomer;
  }

  // A step can carry the figure over its lane only if the figure and the marker together are wider than a step.
  void steer(const Clip& box) {
    for (const Lane& lane : lanes) {
      if (rec.*lane.request != yes) continue;
      const Clip marker = root[lane.marker];
      const Point at = figure().position();
      if (box.overlaps(marker)) {
        figure().moveTo({marker.position().x, at.y});
        rec.*lane.request = no;
      } else {
        const bool right = &lane == &lanes.back() || (&lane != &lanes.front() && at.x < marker.position().x);
        figure().moveTo({at.x + (right ? rec.tubespeed : -rec.tubespeed), at.y});
      }
    }
  }

  void sendRow() {
    rec.rocksrandomnum = game.roll(1, arrangements);
    if (rec.rocksrandomnum == rec.samerandom) rec.rocksrandomnum = insteadOf[rec.rocksrandomnum - 1];
    const Clip sent = row(rec.rockpick);
    rec.rockspawn[rec.rockpick] = yes;
    sent.moveTo({sent.position().x, root["rockspawn"].position().y});
    sent.stopAt(rec.rocksrandomnum);
    rec.samerandom = rec.rocksrandomnum;
    rec.rockpick = rec.rockpick % rowCount + 1;
    rec.rocktimer = hard() ? hardRowGap : easyRowGap;
  }

  void fall(int k) {
    const Clip falling = row(k);
    const Point at = falling.position();
    falling.moveTo({at.x, at.y + rec.rockspeed});
    if (!falling["hitbox1"].overlaps(root["bottomhita"])) return;
    if (rec.rockgethit == Rider::riding) ++rec.miniscore;
    park(k);
  }

  void park(int k) {
    const Clip parked = row(k);
    parked.moveTo({parked.position().x, root["rockspawn"].position().y});
    rec.rockspawn[k] = no;
  }

  Clip row(Whole k) const { return root.nth("rocks", k); }

  void retryPose() override { rig().playFrom("tubestill"); }
  void loseAllLives() override { rec.rockgethit = Rider::crashed; }
};

}  // namespace

void addTube(Game& game) { game.add<Tube>(); }

}  // namespace solvane
