/*
 * Takes each walker through resting, walking and reacting, with the state kept in the record by
 * the walker's number. setUp comes first, as it sets the timers and attaches the tap handlers.
 * After that step hands each walker to act, which counts down a rest or a reaction and otherwise
 * lets walk move the figure. A tap enters through tapperx, which drops the walk, pays any find and
 * leaves a short rest for act to count down.
 */
#include "home/walkers.h"

#include "app/figure.h"
#include "state/saturating.h"

namespace solvane {
namespace {

constexpr Whole left = 1, right = 2;
constexpr double walkingSpeed = 2.5;

// It is counted down twice on each frame at home, so a reaction lasts 25.
constexpr Whole reactionTime = 50;

// Of a roll from 1 to 100.
constexpr Whole rollForGem = 100, rollForShell = 50;

constexpr double findHeight = 180;

}  // namespace

void Walkers::setUp() {
  rec.npcspeed = walkingSpeed;
  rec.scaler = 1;
  root["leftblock"].hide();
  root["rightblock"].hide();
  for (int k = 1; k <= partySize; ++k) {
    rec.npcstartwalk[k] = rec.tapchar[k] = no;
    rec.tapchartimer[k] = 0;
    rec.npcwalktimer[k] = game.roll(10, 79);
    rec.npcdirection[k] = game.roll(left, right);

    const Clip walker = root.nth("char", k);
    drawfigure(rec, walker, rec.unitx[k], chosenLook(rec, rec.unitx[k]));
    walker["hitbox"].hide();
    walker["tapper"].onRelease([this, k] { tapperx(k); });
  }
  for (int k = 1; k <= partySize; ++k) {
    rec.npcwalklength[k] = game.roll(10, 39);
    rec.randomcoin[k] = game.roll(1, 100);
  }
}

void Walkers::countDownTaps() {
  // The timer runs on below 0, which does no harm to tapperx: it refuses a tap just while the
  // value is 1 or more.
  for (int k = 1; k <= partySize; ++k) --rec.tapchartimer[k];
}

void Walkers::step() {
  for (int k = 1; k <= partySize; ++k) {
    Clip& walker = walkers_[k];
    if (!walker) walker = root.nth("char", k);
    act(k, walker);
    figures_[k].draw(rec, walker, rec.unitx[k], chosenLook(rec, rec.unitx[k]));
  }
}

void Walkers::act(int k, const Clip& walker) {
  if (rec.tapchar[k] == yes) {
    if (--rec.tapchartimer[k] < 1) rec.tapchar[k] = no;
    return;
  }
  if (rec.npcstartwalk[k] == no) {
    if (rec.npcwalktimer[k] >= 1) {
      --rec.npcwalktimer[k];
      return;
    }
    walker["char"].playFrom("walk");
    rec.npcstartwalk[k] = yes;
    rec.npcwalklength[k] = game.roll(10, 109);
  }
  walk(k, walker);
}

void Walkers::walk(int k, const Clip& walker) {
  const Clip& hitbox = keptPart(hitboxes_[k], walker, "hitbox");
  // The block sets a fixed direction instead of reversing the current one, so a walker still
  // touching the left block on the next frame keeps going right and doesn't jitter.
  if (hitbox.overlaps(keptPart(leftBlock_, root, "leftblock"))) rec.npcdirection[k] = right;
  if (hitbox.overlaps(keptPart(rightBlock_, root, "rightblock"))) rec.npcdirection[k] = left;

  const double heading = rec.npcdirection[k] == left ? -1 : 1;
  const Point at = walker.position();
  walker.setScaleX(heading * rec.scaler);
  walker.moveTo({at.x + heading * rec.npcspeed, at.y});
  // The move comes before the count, so a length of 10 gives ten moves, 25 units at speed 2.5.
  if (--rec.npcwalklength[k] >= 1) return;

  rec.npcdirection[k] = game.roll(left, right);
  rec.npcstartwalk[k] = no;
  rec.npcwalktimer[k] = game.roll(20, 139);
  walker["char"].playFrom("still");
}

void Walkers::tapperx(int k) {
  // A tap during a reaction is ignored, so one reaction pays at most once.
  if (rec.tapchartimer[k] >= 1) return;
  rec.tapchar[k] = yes;
  rec.tapchartimer[k] = reactionTime;
  rec.randomcoin[k] = game.roll(1, 100);
  rec.npcstartwalk[k] = no;
  rec.npcwalktimer[k] = game.roll(1, 20);

  const Clip walker = root.nth("char", k);
  root.nth("showshell", k).moveTo({walker.position().x, walker.position().y - findHeight});
  // The gem is tested first because a roll of 100 passes the shell test too: 100 gives a gem, 50
  // to 99 a shell, 1 to 49 nothing.
  if (rec.randomcoin[k] >= rollForGem) {
    game.jukebox.play(gemflicksfx);
    addTo(rec.o1, 1);
    walker["char"].playFrom("shy");
    showFind(k, "gem");
  } else if (rec.randomcoin[k] >= rollForShell) {
    game.jukebox.play(coinflicksfx);
    addTo(rec.gold, 1);
    walker["char"].playFrom("happy");
    showFind(k, "shell");
  } else {
    walker["char"].playFrom("ok");
  }
}

void Walkers::showFind(int k, std::string_view what) {
  const Clip popup = root.nth("showshell", k);
  popup["gemx"].stopAt(what);
  popup.playFrom("start");
}

}  // namespace solvane
