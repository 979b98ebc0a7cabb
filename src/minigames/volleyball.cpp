// Volleyball: balls drop from the sky, and the player runs along the sand to knock each back up. A tap sends the
// player running to that spot; a second tap soon after turns the run into a dash. A ball on the sand costs a life.
#include <cmath>

#include "app/sounds.h"
#include "minigames/minigames.h"
#include "minigames/run.h"

namespace solvane {
namespace {

// Moves the player and the balls frame by frame, with the shared state held in rec. setUp() notes
// the starting places and registers minigameloop2(), whose play() looks for contacts first, then
// settles a lost life, and moves the balls last. Walking runs apart from that: myClickReaction()
// sets a target and a speed, and onEnterFrame() steps toward it. The two halves meet in
// rec.loselife, which stops taps and walking while a life is being lost, and in rec.v, which the
// loop lowers again after a dash.
constexpr Real runSpeed = 6, dashBoost = 10, facing = 0.8;
// The dash must outlast the tap window. Both count down in the same loop, so after a dash tap the
// window is spent on frame 7 and the dash ends on frame 8, and the next tap is a plain run. With a
// dash of 6 frames, a quick tap could chain straight into another.
constexpr Real dashWindow = 7, dashFrames = 8;
constexpr Real gravity = 0.5, bumpSpeed = -20;
constexpr Real scoreLockout = 6, wallLockout = 5, spinPerSpeed = 2;
constexpr Real slowestBump = 3, fastestBump = 14;
constexpr Real easyBall2Delay = 40, hardBall2Delay = 25, hardBall3Delay = 50, easyBall3Delay = 10;
constexpr Real fallFrames = 30, comebackFrames = 10;
constexpr int ballCount = 3;

// `loselife`
namespace Turn {
// The order of the values matters: onEnterFrame() stops the walk for anything from losing upward.
inline constexpr Whole play = 1, losing = 2, comingBack = 3, over = 5;
}

class Volleyball : public MinigameRun {
public:
  explicit Volleyball(Game& owner) : MinigameRun(owner) {
    game.addScreen("volleyball", Screen::volleyball, [this] { setUp(); });
  }

private:
  void setUp() {
    const Clip box = root["boxx"];
    beginRun(box["char"]);
    root["bgxx"].stopAt(rec.difficulty);
    rec.orix = figure().position().x;
    // Read before the loop moves anything, since comeBack() puts the balls back at these places.
    for (int k = 1; k <= ballCount; ++k) {
      const Point start = ball(k).position();
      rec.orixOf[k] = start.x;
      rec.oriy[k] = start.y;
    }
    rec.speed = rec.v = runSpeed;
    rec.clickPoint = 0;
    rec.scaler = facing;
    rec.runtimer = 0;
    rec.runmaxtimer = dashWindow;
    rec.dash = no;
    rec.dashtimer = dashFrames;
    rec.still = Stance::standing;
    rec.gravityConstant = gravity;
    rec.jumpConstant = bumpSpeed;
    box["clickarea"].onPress([this] { myClickReaction(); });
    for (int k = 1; k <= ballCount; ++k) {
      rec.ySpeed[k] = rec.ballxspeed[k] = rec.ballwalltimer[k] = 0;
      rec.randomdir[k] = BallWay::right;
      rec.ballhit[k] = no;
      rec.randomnumball[k] = rec.cantscoretimer[k] = 1;
      spin_[k] = 0;
    }
    resetDelays();
    if (!hard()) rec.ball3delay = easyBall3Delay;  // counted down, though the third ball stays out of play
    ball(3).setVisible(hard());
    rec.fallin = yes;
    rec.loselife = Turn::play;
    rec.losetimer = 1;
    addRunLoop([this] { minigameloop2(); });
    for (int k = 1; k <= ballCount; ++k) ball(k)["ball"].stopAt(rec.decor[4]);
    rig().playFrom("stillv");
  }

  // A tap sets where to run to, and how fast; the move itself is a step of its own. It ends with the screen.
  void myClickReaction() {
    if (rec.mapx != Screen::volleyball || rec.loselife != Turn::play || rec.dash != no) return;
    const Clip box = root["boxx"];
    rec.clickPoint = game.platform.stage.pointer().x;
    box["marker"].playFrom("start");
    box["marker"].moveTo({rec.clickPoint, box["marker"].position().y});
    if (rec.runtimer > 0) {
      rec.dashtimer = dashFrames;
      rec.dash = yes;
      rec.still = Stance::running;
      rig().playFrom("dashv");
      rec.v = rec.speed + dashBoost;
      rec.runtimer = rec.runmaxtimer;
    } else {
      // A runner already on the move keeps its animation and just gets a new target.
      if (rec.still == Stance::standing) rig().playFrom("runv");
      rec.still = Stance::running;
      rec.v = rec.speed;
      rec.runtimer = rec.runmaxtimer;
    }
    box.addStep("onEnterFrame", [this] { onEnterFrame(); });
  }

  void onEnterFrame() {
    const Clip box = root["boxx"];
    if (rec.mapx != Screen::volleyball) return;
    // The step has to go here, or the figure would slide on toward the old target during its fall.
    if (rec.loselife >= Turn::losing) return box.removeStep("onEnterFrame");
    const Point at = figure().position();
    const Real d = rec.clickPoint - at.x;
    figure().setScaleX(d >= 0 ? rec.scaler : -rec.scaler);
    // Within one step of the target the figure stops where it is, without snapping to it; stepping
    // on would carry it past and back again. Running at 6 from 100 to a tap at 150, it halts at
    // 148.
    if (std::abs(d) <= rec.v) {
      rec.still = Stance::standing;
      rest();
      return box.removeStep("onEnterFrame");
    }
    figure().moveTo({at.x + (d > 0 ? rec.v : -rec.v), at.y});
  }

  void minigameloop2() {
    if (rec.battlestart == yes) play();
    --rec.runtimer;
    // The dash clock stands still while a life is being lost. checkFloor() has set it to 0 by
    // then, so a dash cut short ends, and the speed drops back, on the first frame of play again.
    if (rec.dash == yes && rec.loselife == Turn::play && --rec.dashtimer < 1) {
      rec.v = rec.speed;
      rec.still == Stance::standing ? rest() : rig().playFrom("run2v");
      rec.dash = no;
    }
    finishFrame();
  }

  void play() {
    if (rec.loselife == Turn::play) {
      for (int k = 1; k <= inPlay(); ++k) touch(k);
      checkFloor();
    }
    // The frame that sets the timer also counts it down once here, so a fall lasts 30 frames with
    // its first one included. The comeback below works the same way.
    if (rec.loselife == Turn::losing && --rec.losetimer < 1 && rec.gameover == no) {
      if (rec.lives < 1) {
        endRun();
        rec.loselife = Turn::over;
        root.at("boxx.clickarea").hide();
      } else {
        comeBack();
      }
    }
    if (rec.loselife == Turn::comingBack && --rec.losetimer < 1) {
      rec.ySpeed.fill(0);
      rec.loselife = Turn::play;
      rec.fallin = yes;
    }
    // This must follow touch(), which leaves its draw for it, and come before fall(), so that the
    // new upward speed counts in this frame.
    for (int k = 1; k <= inPlay(); ++k) bump(k);
    // The delays run down only while balls may fall, so the comeback pause takes nothing from
    // them. They stop at -1, and a ball is free from 0 on.
    if (rec.fallin == yes) {
      if (rec.ball2delay > -1) --rec.ball2delay;
      if (rec.ball3delay > -1) --rec.ball3delay;
    }
    for (int k = 1; k <= inPlay(); ++k) {
      spin_[k] += spinPerSpeed * rec.ballxspeed[k];
      ball(k)["ball"].setRotation(spin_[k]);
    }
    for (int k = 1; k <= ballCount; ++k) {
      --rec.ballwalltimer[k];
      --rec.cantscoretimer[k];
    }
    if (rec.fallin == yes) {
      for (int k = 1; k <= inPlay(); ++k) {
        if (falls(k)) fall(k);
      }
    }
    // Tested after the move, so a turned ball heads back from the next frame on.
    for (int k = 1; k <= inPlay(); ++k) bounceOffWalls(k);
  }

  // The ball is sent up on this frame's bump step, where and how fast it was drawn here.
  void touch(int k) {
    if (!hitbox(k).overlaps(root.at("boxx.char.hitchar"))) return;
    // Lets a wall turn the ball at once, even if it turned it a moment ago, because the bump may
    // send it straight back there.
    rec.ballwalltimer[k] = 0;
    rig().playFrom("hitv");
    rec.randomdir[k] = game.roll(1, 2);  // BallWay::right or BallWay::left
    rec.randomnumball[k] = game.roll(slowestBump, fastestBump);
    rec.ballhit[k] = yes;
  }

  // However many balls land at once, it costs one life.
  void checkFloor() {
    for (int k = 1; k <= ballCount; ++k) {
      if (!hitbox(k).overlaps(root["deathwall"])) continue;
      rec.loselife = Turn::losing;
      rec.losetimer = fallFrames;
      rec.still = Stance::standing;
      loseLife();
      // Closes the tap window too, so that the first tap after the comeback is not taken for a
      // dash.
      rec.dashtimer = rec.runtimer = 0;
      rig().playFrom("deathv");
      return;
    }
  }

  void comeBack() {
    rec.randomdir.fill(BallWay::right);
    rec.ballxspeed.fill(0);
    rec.ySpeed.fill(0);
    figure().moveTo({rec.orix, figure().position().y});
    for (int k = 1; k <= ballCount; ++k) ball(k).moveTo({rec.orixOf[k], rec.oriy[k]});
    resetDelays();
    rec.fallin = no;
    takeOver();
    rig().playFrom("respawnv");
    rec.loselife = Turn::comingBack;
    rec.losetimer = comebackFrames;
  }

  void bump(int k) {
    // A ball stays in contact for several frames, and without the lockout each would score. After
    // a bump on frame 1, the next can count on frame 7.
    if (rec.ballhit[k] == yes && rec.cantscoretimer[k] < 1) {
      rec.ballxspeed[k] = rec.randomdir[k] == BallWay::right ? rec.randomnumball[k] : -rec.randomnumball[k];
      game.jukebox.play(volleyhitsfx);
      rec.ySpeed[k] = rec.jumpConstant;
      // This lift is added to the one from fall() in the same frame: a falling ball rises 20 here
      // and 20 there, and leaves with a speed of -19.5.
      moveBall(k, 0, rec.jumpConstant);
      ++rec.miniscore;
      rec.cantscoretimer[k] = scoreLockout;
    }
    // Cleared even when the lockout refused the touch, so an old contact can't score later.
    rec.ballhit[k] = no;
  }

  bool falls(int k) const {
    if (k == 2) return rec.ball2delay < 1;
    if (k == 3) return rec.ball3delay < 1;
    return true;
  }

  void fall(int k) {
    moveBall(k, rec.ballxspeed[k], rec.ySpeed[k]);
    rec.ySpeed[k] += rec.gravityConstant;
  }

  void bounceOffWalls(int k) {
    const bool atWall = hitbox(k).overlaps(root["leftwall"]) || hitbox(k).overlaps(root["rightwall"]);
    if (!atWall || rec.ballwalltimer[k] >= 1) return;
    // The ball may still overlap the wall on the next frames, and would be turned back into it
    // without this pause. The next turn can come five frames later.
    rec.ballwalltimer[k] = wallLockout;
    rec.ballxspeed[k] = -rec.ballxspeed[k];
  }

  void resetDelays() {
    rec.ball2delay = hard() ? hardBall2Delay : easyBall2Delay;
    // On easy the third delay is left alone, as that ball is not in play.
    if (hard()) rec.ball3delay = hardBall3Delay;
  }

  // With less animation the player stands on the first picture of its rest.
  void rest() { rec.lag == no ? rig().playFrom("stillv") : rig().stopAt("stillv"); }

  void moveBall(int k, Real dx, Real dy) {
    const Point at = ball(k).position();
    ball(k).moveTo({at.x + dx, at.y + dy});
  }

  int inPlay() const { return hard() ? 3 : 2; }
  Clip ball(int k) const { return root.nth("ball", k); }
  Clip hitbox(int k) const { return ball(k)["hitbox"]; }

  void retryPose() override { rig().stopAt("still"); }

  void loseAllLives() override {
    if (rec.gameover != no) return;
    rec.loselife = Turn::losing;
    // With the timer at 0, the next play() settles the loss at once, without the wait for a fall.
    rec.losetimer = 0;
  }

  // Indexed by ball number from 1, so entry 0 is unused. The angle adds up over the run: a ball
  // moving at 14 turns by 28 a frame, and the other way when it moves left.
  Real spin_[ballCount + 1] = {};
};

}  // namespace

void addVolleyball(Game& game) { game.add<Volleyball>(); }

}  // namespace solvane
