// Zozadodi Deru: the diver swims down to a chest on the sea floor and carries it up, between the animals that cross
// the water. A press low down pushes the diver down, one higher up is a stroke upwards, and both walk towards it.
#include <algorithm>
#include <array>
#include <cmath>

#include "app/sounds.h"
#include "minigames/minigames.h"
#include "minigames/run.h"

namespace solvane {
namespace {

// Animals 1 to 4 enter from the left and 5 to 8 from the right; the last of each side, 4 and 8,
// are the crabs.
constexpr int animalCount = 8, perSide = 4;
constexpr Whole grabPoints = 1, deliveryPoints = 3;
constexpr Whole chestRange = 359, highestAboveLow = 340, firstCrossingAtMost = 150, crossingSpread = 29;
constexpr Real leftEntry = -234, rightEntry = 708;
constexpr Whole downFrames = 22, newcomerFrames = 14;
constexpr Whole untouchedTimer = 33;  // before the first hit, which sets the timer before it is read

// Speeds are in stage units a frame and y grows downwards, so a stroke is negative and gravity
// positive.
struct Dive {
  Real speed, gravity, fastestDown, stroke, push;
  std::array<Whole, perSide> interval, animalSpeed;  // of the animals on each side
};
constexpr Dive easyDive{5, 0.22, 5, -5, 3, {180, 200, 280, 200}, {7, 9, 3, 5}};
constexpr Dive hardDive{6, 0.3, 7, -7, 5, {120, 100, 190, 150}, {9, 11, 5, 8}};

// `treasurehitme`
namespace Diver {
// The states run in this order and return to swimming. Presses, collisions and sinking count just
// while swimming, so a newcomer can't be hit for its first frames.
inline constexpr Whole swimming = 1, hit = 2, down = 3, newcomer = 4;
}

class Treasure : public MinigameRun {
public:
  explicit Treasure(Game& owner) : MinigameRun(owner) {
    game.addScreen("treasure", Screen::treasure, [this] { setUp(); });
  }

private:
  void setUp() {
    const Clip box = root["boxx"];
    beginRun(box["char"], Scenery::same);
    // These clips would otherwise take presses meant for the click areas.
    for (std::string_view name : {"wateroverlay", "chest", "chestpoint1", "chestpoint2"})
      root[name].setTakesTaps(false);
    rec.vs = 5;
    rec.clickPoints = 0;
    rec.scaler = figure().scaleX();
    rec.ySpeeds = 0;
    rec.grabchest = Chest::waiting;
    rec.changeani = no;
    // The chest's first x is read before moveChest shifts it. Each later place is measured from
    // this value, so the offsets don't add up.
    rec.treasureo = root["chest"].position().x;
    moveChest();
    box["clickarea"].onPress([this] { myClickReactionsx(); });
    box["clickareaup"].onPress([this] { clickareaupx(); });
    const Dive& dive = this->dive();
    rec.speeds = dive.speed;
    rec.gravityConstants = dive.gravity;
    rec.maxyspeed = dive.fastestDown;
    rec.jumpConstants = dive.stroke;
    for (int k = 1; k <= animalCount; ++k) {
      // Both sides share one table: animal 6 gets index 1, which in the easy game is an interval
      // of 200 and a speed of 9.
      rec.animalsettimer[k] = dive.interval[(k - 1) % perSide];
      rec.animalspeed[k] = dive.animalSpeed[(k - 1) % perSide];
    }
    for (int k = 1; k <= animalCount; ++k) rec.animaltimer[k] = game.roll(1, firstCrossingAtMost);
    rec.hitground = rec.hittop = no;
    // Both heights are read from the stage before any animal has moved, since swim changes them
    // later.
    rec.craby = animal(4).position().y;
    rec.lowy = animal(3).position().y;
    rec.treasurehitme = Diver::swimming;
    rec.treasurehittimer = untouchedTimer;
    rec.swimx = figure().position().x;
    rec.swimy = figure().position().y;
    addRunLoop([this] { minigameloop5(); });
    rig().playFrom("swimdown");
  }

  void myClickReactionsx() {
    if (!takesPresses()) return;
    rec.clickPoints = game.platform.stage.pointer().x;
    // The push may overshoot the limit, as from 4 to 7 in the easy game, but keepDiving brings it
    // back to 5 before it moves the diver.
    if (rec.ySpeeds < rec.maxyspeed && rec.hitground == no) rec.ySpeeds += dive().push;
    const Clip marker = root.at("boxx.marker");
    marker.playFrom("start");
    marker.moveTo({rec.clickPoints, marker.position().y});
    walk();
  }

  void clickareaupx() {
    if (!takesPresses() || rec.hittop != no) return;
    const Point pressed = game.platform.stage.pointer();
    rec.clickPoints = pressed.x;
    rec.ySpeeds = rec.jumpConstants;
    // The stroke moves the diver at once as well as setting the speed, which helps it clear the
    // floor, where keepDiving sets the speed to 0.
    moveDiver(0, rec.ySpeeds);
    const Clip marker = root.at("boxx.marker2");
    marker.playFrom("start");
    marker.moveTo(pressed);
    walk();
  }

  bool takesPresses() const {
    return rec.mapx == Screen::treasure && rec.treasurehitme == Diver::swimming && rec.battlestart == yes;
  }

  // The walk is a step of its own, which ends with the screen.
  void walk() {
    rec.vs = rec.speeds;
    root["boxx"].addStep("onEnterFrameg", [this] { onEnterFrameg(); });
  }

  void onEnterFrameg() {
    if (rec.mapx != Screen::treasure || rec.battlestart != yes) return;
    const Real d = rec.clickPoints - figure().position().x;
    figure().setScaleX(d >= 0 ? rec.scaler : -rec.scaler);
    // Stopping within one step of the target keeps the diver from swinging back and forth across
    // it. At speed 5 a target 12 away is approached to 7, then 2, and the walk ends there.
    if (std::abs(d) <= rec.vs) return root["boxx"].removeStep("onEnterFrameg");
    moveDiver(d > 0 ? rec.vs : -rec.vs, 0);
    // A lost diver's walk ends here, so the next one doesn't set off for the old target.
    if (rec.treasurehitme == Diver::down) root["boxx"].removeStep("onEnterFrameg");
  }

  void minigameloop5() {
    if (rec.battlestart == yes) play();
    finishFrame();
  }

  void play() {
    // The animals move first, so a collision skips keepDiving and is handled by beHit within the
    // same frame.
    for (int k = 1; k <= animalCount; ++k) swim(k);
    if (rec.treasurehitme == Diver::swimming) keepDiving(figure()["hitbox"]);
    if (rec.treasurehitme == Diver::hit) beHit();
    if (rec.treasurehitme == Diver::down && --rec.treasurehittimer < 1) nextDiver();
    if (rec.treasurehitme == Diver::newcomer && --rec.treasurehittimer < 1) rec.treasurehitme = Diver::swimming;
  }

  // The crabs cross on the floor; the others at any height from the lowest up.
  void swim(int k) {
    const bool fromTheLeft = k <= perSide;
    const Clip swimmer = animal(k);
    // When the timer runs out the animal goes back to its side's edge, wherever it was. In the
    // easy game animal 1 returns after 180 to 209 frames.
    if (--rec.animaltimer[k] < 1) {
      rec.animaltimer[k] = rec.animalsettimer[k] + game.roll(0, crossingSpread);
      swimmer.moveTo({fromTheLeft ? leftEntry : rightEntry, rec.lowy - riseAboveLowest()});
      // A crab has just been given a random height like the rest, so its floor height is put back.
      // For the other animals of the side this changes nothing.
      const Clip crab = animal(fromTheLeft ? perSide : animalCount);
      crab.moveTo({crab.position().x, rec.craby});
    }
    // The state test lets one animal count when several touch the diver on the same frame, so a
    // single life is lost.
    if (rec.treasurehitme == Diver::swimming && swimmer["hitbox"].overlaps(figure()["hitbox"])) {
      rec.treasurehitme = Diver::hit;
    }
    const Point at = swimmer.position();
    const Real step = static_cast<Real>(rec.animalspeed[k]);
    swimmer.moveTo({at.x + (fromTheLeft ? step : -step), at.y});
  }

  // 1 to 340 above the lowest line, each as likely; a draw of exactly 0 keeps the animal on the line itself.
  Real riseAboveLowest() {
    const double draw = game.platform.random.fraction();
    // A draw of 0.5 gives 1 + 170 = 171.
    return draw == 0 ? 0 : 1 + std::floor(draw * static_cast<double>(highestAboveLow));
  }

  // The order matters: the picture and the chest's visibility follow the state left by the last
  // frame, then the top, the floor and the chest are tested, and the speed is settled last, just
  // before the move.
  void keepDiving(const Clip& box) {
    const Clip chest = root["chest"];
    chest.setVisible(rec.grabchest == Chest::waiting);
    if (rec.changeani == yes) {
      rig().playFrom(rec.grabchest == Chest::waiting ? "swimdown" : "swimup");
      rec.changeani = no;
    }
    if (box.overlaps(root.at("boxx.topp"))) {
      if (rec.grabchest == Chest::carried) deliver();
      rec.hittop = yes;
      // The speed turns downwards at the surface, so the diver sinks away from it, and
      // clickareaupx refuses strokes while hittop is set.
      rec.ySpeeds = 1;
    } else {
      rec.hittop = no;
    }
    rec.hitground = box.overlaps(root.at("boxx.ground")) ? yes : no;
    if (rec.grabchest == Chest::waiting && box.overlaps(chest["hitbox"])) grab(chest);
    rec.ySpeeds = rec.ySpeeds < rec.maxyspeed ? rec.ySpeeds + rec.gravityConstants : rec.maxyspeed;
    // This comes after gravity, so that a diver on the floor doesn't sink through it.
    if (rec.hitground == yes) rec.ySpeeds = 0;
    moveDiver(0, rec.ySpeeds);
  }

  void deliver() {
    popUp(root["chestpoint1"], figure().position().x, 4);
    game.jukebox.play(gemflicksfx);
    rec.miniscore += deliveryPoints;
    rec.grabchest = Chest::waiting;
    rec.changeani = yes;
  }

  // The chest goes to its next place at once, hidden until the diver brings this one up or is lost.
  void grab(const Clip& chest) {
    // The popup takes the chest's place before moveChest changes it.
    popUp(root["chestpoint2"], chest.position().x, 1);
    game.jukebox.play(coinflicksfx);
    rec.miniscore += grabPoints;
    rec.changeani = yes;
    rec.grabchest = Chest::carried;
    chest.hide();
    moveChest();
  }

  static void popUp(const Clip& popup, Real x, Whole picture) {
    popup.moveTo({x, popup.position().y});
    popup.playFrom("start");
    popup["scorex"].stopAt(picture);
  }

  void beHit() {
    rig().playFrom("swimdeath");
    // After giveUp the lives are already 0 and stay there, so the run ends below as it does after
    // an ordinary last hit.
    loseLife();
    if (rec.lives < 1) {
      endRun();
      // This stops play, so no further diver is brought in.
      rec.battlestart = no;
    }
    rec.treasurehittimer = downFrames;
    rec.treasurehitme = Diver::down;
  }

  // A chest being carried is lost with its diver: the state goes back to waiting, without the
  // delivery points, and the chest shows again once the newcomer is swimming.
  void nextDiver() {
    takeOver();
    rig().playFrom("swimrespawn");
    figure().moveTo({rec.swimx, rec.swimy});
    rec.ySpeeds = 0;
    rec.grabchest = Chest::waiting;
    rec.treasurehitme = Diver::newcomer;
    rec.treasurehittimer = newcomerFrames;
  }

  void moveChest() {
    const Clip chest = root["chest"];
    chest.moveTo({rec.treasureo + game.roll(0, chestRange), chest.position().y});
  }

  void moveDiver(Real dx, Real dy) {
    const Point at = figure().position();
    figure().moveTo({at.x + dx, at.y + dy});
  }

  const Dive& dive() const { return rec.difficulty == Difficulty::easy ? easyDive : hardDive; }
  Clip animal(int k) const { return root.nth("animal", k); }

  void retryPose() override { rig().stopAt("swimdown"); }
  // Giving up goes through the hit state, so beHit plays the death and ends the run on the next
  // step of play.
  void loseAllLives() override { rec.treasurehitme = Diver::hit; }
};

}  // namespace

void addTreasure(Game& game) { game.add<Treasure>(); }

}  // namespace solvane
