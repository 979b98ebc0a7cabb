// Vorudad Ezoraz: a duel. The opponent strikes high, in the middle or low, and the player answers with the matching
// counter before the strike lands. Five counters fell an opponent, and the next one steps in; a strike that lands
// fells the player's unit, and the next unit of the party steps in.
#include <fmt/core.h>

#include "app/figure.h"
#include "app/sounds.h"
#include "minigames/minigames.h"
#include "minigames/run.h"

namespace solvane {
namespace {

constexpr Whole opponentLives = 5, counterPoints = 1, bonusPoints = 5;
constexpr Whole opponents = 92;
constexpr Whole easyWindow = 28, hardWindow = 20;
constexpr Whole duringAnAttack = 50, afterACounter = 30, afterAFall = 38, downFrames = 38;

// `counterattack`
namespace Duel {
inline constexpr Whole waiting = 1, attacking = 2, countered = 3, felled = 4;
}
// `counterlose`
namespace Side {
inline constexpr Whole standing = 1, struck = 2, down = 3;
}
// `countergo`, and the `scorex` pictures of `gainpoint`
inline constexpr Whole noCounter = 1;
enum Points { onePoint = 1, bonus = 2, struck = 3 };

class Counter : public MinigameRun {
public:
  explicit Counter(Game& owner) : MinigameRun(owner) {
    game.addScreen("counter", Screen::counter, [this] { setUp(); });
  }

private:
  void setUp() {
    beginRun(root["char"]);
    rec.enelives = opponentLives;
    rec.countertimer = game.roll(5, 34);
    rec.counterattack = Duel::waiting;
    rec.countergo = noCounter;
    rec.counterenemy = game.roll(1, opponents);
    rec.chitme = rec.chitenemy = rec.extrascore = no;
    rec.counterlose = rec.counterlosetimer = rec.chitenemytimer = rec.counterrndsound = rec.countersound = 1;
    const Clip panel = root["counterbts"];
    for (const auto& [button, choice] : {std::pair{"highbt", 2}, {"midbt", 3}, {"lowbt", 4}}) {
      panel[button].onPress([this, choice = choice] { pick(choice); });
    }
    addRunLoop([this] { minigameloop6(); });
    rig().playFrom("counterstill");
    rig()["weapon"].stopAt(rec.decor[1]);
    opponent()["char"].playFrom("counterstill");
    drawOpponent();
  }

  // One choice an exchange; a choice made while waiting answers the next attack.
  void pick(Whole choice) {
    if (rec.battlestart != yes || rec.counterattack > Duel::attacking || rec.countergo != noCounter) return;
    rec.countergo = choice;
  }

  void minigameloop6() {
    root["counterbts"].stopAt(rec.countergo);
    if (rec.battlestart == yes) play();
    finishFrame();
  }

  void play() {
    root.at("hpbar.barx").setScaleX(static_cast<Real>(rec.enelives) / opponentLives);
    if (rec.counterlose == Side::standing) --rec.countertimer;
    if (rec.countertimer < 1 && rec.counterattack == Duel::waiting) attack();
    if (rec.counterattack == Duel::attacking && --rec.chitenemytimer >= 0 && rec.countergo == rec.counterrandom + 1) {
      counter();
    }
    if (rec.counterattack == Duel::countered && rec.chitenemy == yes) blowLands();
    if (rec.counterattack == Duel::felled) nextOpponentComes();
    if (rec.chitme == yes && rec.counterattack <= Duel::attacking) beStruck();
    if (rec.counterlose == Side::down && --rec.counterlosetimer < 1) nextUnitComes();
  }

  // The timer is set well past the attack, so that the next one waits for the exchange to be over.
  void attack() {
    rec.counterattack = Duel::attacking;
    rec.counterrandom = game.roll(1, 3);
    const std::string_view pace = hard() ? "" : "easy";
    opponent()["char"].playFrom(fmt::format("{}counterattack{}", pace, rec.counterrandom));
    rec.chitenemytimer = hard() ? hardWindow : easyWindow;
    rec.countertimer = duringAnAttack;
  }

  void counter() {
    rec.counterattack = Duel::countered;
    rec.countertimer = afterACounter;
    showPoints(onePoint);
    root["counterxxx"].playFrom("start");
    rec.miniscore += counterPoints;
    rig().playFrom("counter");
    --rec.enelives;
    rec.countersound = yes;
    if (rec.enelives < 1) {
      game.jukebox.play(countersfx[5]);
    } else {
      rec.counterrndsound = game.roll(1, 5);
      game.jukebox.play(countersfx[rec.counterrndsound - 1]);
    }
    rec.countersound = no;
  }

  void blowLands() {
    playHitSound();
    rec.chitenemy = rec.countergo = rec.chitme = rec.counterlose = 1;
    if (rec.enelives < 1) {
      opponent()["char"].playFrom("counterdeath");
      rec.countertimer = afterAFall;
      rec.counterattack = Duel::felled;
    } else {
      opponent()["char"].playFrom("counterhit");
      rec.countertimer = hard() ? game.roll(8, 19) : game.roll(13, 20);
      rec.counterattack = Duel::waiting;
    }
  }

  // The bonus comes with the fall; the next opponent, who may be the same unit again, a little after.
  void nextOpponentComes() {
    if (rec.extrascore == yes) {
      showPoints(bonus);
      rec.miniscore += bonusPoints;
      rec.extrascore = no;
    }
    if (rec.countertimer >= 1) return;
    rec.enelives = opponentLives;
    rec.counterenemy = game.roll(1, opponents);
    opponent()["char"].playFrom("crespawn");
    drawOpponent();
    rec.countertimer = game.roll(15, 19);
    rec.counterattack = Duel::waiting;
  }

  void beStruck() {
    showPoints(struck);
    rig().playFrom("counterdeath");
    playHitSound();
    loseLife();
    if (rec.lives < 1) {
      endRun();
      rec.battlestart = no;
    }
    rec.counterlosetimer = downFrames;
    rec.counterlose = Side::down;
    rec.counterattack = Duel::waiting;
    rec.chitme = no;
  }

  void nextUnitComes() {
    takeOver();
    rig().playFrom("crespawn");
    rec.counterlose = Side::standing;
    rec.countergo = noCounter;
    rec.countertimer = game.roll(20, 29);
  }

  void showPoints(Points picture) {
    root["gainpoint"].playFrom("start");
    root.at("gainpoint.scorex").stopAt(picture);
  }

  void playHitSound() {
    rec.counterrndsound = game.roll(1, 3);
    game.jukebox.play(hitsfxx[rec.counterrndsound - 1]);
  }

  // The opponent wears the look stored for its unit, and the player's chosen weapon.
  void drawOpponent() {
    drawfigure(rec, opponent(), rec.counterenemy, chosenLook(rec, rec.counterenemy));
    opponent()["char"]["weapon"].stopAt(rec.decor[1]);
  }

  Clip opponent() const { return root["echar"]; }

  void retryPose() override {
    rig().playFrom("counterstill");
    opponent()["char"].playFrom("counterstill");
  }

  void loseAllLives() override {
    rec.chitme = yes;
    rec.counterattack = Duel::waiting;
    rec.counterlose = Side::struck;
  }
};

}  // namespace

void addCounter(Game& game) { game.add<Counter>(); }

}  // namespace solvane
