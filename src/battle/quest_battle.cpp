// The quest battle: the party of five against up to three opponents. It plays itself; the player picks the target.
#include <fmt/core.h>

#include "app/overlays.h"
#include "battle/battle.h"
#include "battle/elements.h"
#include "battle/panels.h"
#include "battle/real_time_fight.h"
#include "battle/rewards.h"
#include "state/progress.h"
#include "state/saturating.h"

namespace solvane {
namespace {

constexpr Pace questPace{.shortestRest = 30, .longestRest = 53, .strikeEvery = 15};
constexpr Whole latestFirstAttack = 20, enemyFirstAttack = 30;
constexpr Whole strikeStagger = 3, feverDrain = 2;
constexpr Whole weaponsPerWorld = 5;

// Keeps the whole fight in `rec`, with slots and enemies counted from 1. `setUp` fills both sides,
// then `battleloop` runs on every frame: `fight` moves the clocks and lands blows, `display` draws
// the result and adds up the party's hit points, and `judge` decides from that sum and the count
// of enemies. Attacks and hits are separate: a clock starts an attack, and a second countdown
// lands it.
class QuestBattle : public RealTimeFight {
public:
  explicit QuestBattle(Game& owner) : RealTimeFight(owner, questPace) {
    for (int k = 1; k <= partySize; ++k) ownBars_.emplace_back(fmt::format("mybar{}", k));
    for (int j = 1; j <= maxOpponents; ++j) enemyBars_.emplace_back(fmt::format("ebar{}", j));
    game.addScreen("battle", Screen::battle, [this] { setUp(); });
  }

private:
  void setUp() {
    const Clip pausebt = root.at("eneui.pausebt");
    begin(pausebt);
    if (rec.tutorial == Tutorial::running) {
      root["tutorialshow"].hide();
      pausebt.hide();
    }
    root["bgx"].stopAt(rec.questdifficulty);
    root["arena"].stopAt(rec.questdifficulty);
    rec.currentstage = rec.stg;
    rec.autofever = yes;
    resetFighters();
    staggerStrikes();

    // One roll, as every slot stands: the first standing slot from the roll is the roll's own.
    rec.pickmex = game.roll(1, partySize);
    rec.pickme = rec.pickmex;
    for (int k = 1; k <= partySize; ++k) fieldOwn(k);
    rec.eatktimer.fill(enemyFirstAttack);
    // The last enemy opens the attack, within 20 frames, while the others wait 30. This must
    // follow the fill, which would overwrite it.
    rec.eatktimer[rec.enemytotal] = game.roll(1, latestFirstAttack);
    for (int j = 1; j <= maxOpponents; ++j) fieldEnemy(j);
    display();
    showFeverBar();
    addLoop("battleloop", [this] { battleloop(); });
  }

  void fieldOwn(int k) {
    rec.myhpOf[k] = rec.unithpx[k];
    rec.myelement[k] = rec.unitelex[k];
    rec.atktimer[k] = game.roll(1, latestFirstAttack);
    drawFighter(rec, ownFigure(k), rec.unitx[k], chosenLook(rec, rec.unitx[k]), rec.decor[1]);
    playOwn(k, "battlestill");
  }

  void fieldEnemy(int j) {
    rec.enehp[j] = fullHpOfEnemy(j);
    // The range slides with the world: world 1 draws from 1 to 5, world 3 from 3 to 7.
    rec.enemyweapon[j] = game.roll(rec.world, rec.world + weaponsPerWorld - 1);
    // Attached for empty places too; `selectenex` ignores those beyond `enemytotal`.
    root.nth("selectene", j).onRelease([this, j] { selectenex(j); });
    if (j > rec.enemytotal) {
      enemyFigure(j).hide();
      enemyBar(j).in(root).hide();
      return;
    }
    rec.eneelementOf[j] = rec.element[rec.enemy[j]];
    drawFighter(rec, enemyFigure(j), rec.enemy[j], defaultLook(rec, rec.enemy[j]), rec.enemyweapon[j]);
    playEnemy(j, "battlestill");
  }

  void selectenex(int j) {
    if (j > rec.enemytotal || rec.enemyalive[j] != yes || rec.enemyselected == j) return;
    game.click();
    rec.enemyselected = j;
  }

  void battleloop() {
    showFeverBar();
    // Comes before `fight`, so a blow is heard on the run after it lands.
    playBlowSounds(game);
    showPausePanel();
    // Once `decide` has set `gameover`, `judge` no longer runs, so a win is paid once.
    if (rec.gameover == no) {
      if (rec.battlestart == yes) fight();
      display();
      judge();
    }
    // A surrender served here takes effect on the next run, when `fight` and `judge` see the
    // emptied hit points.
    serveRequests();
  }

  void fight() {
    runFever();
    for (int j = 1; j <= maxOpponents; ++j) {
      // `pickme` changes only at the end of `fight`, so the factor used in this frame belongs to
      // the fighter who is struck.
      rec.eneelementadvOf[j] = elementFactor(rec.eneelementOf[j], rec.myelement[rec.pickme]);
    }
    for (int k = 1; k <= partySize; ++k) runOwn(k);
    for (int j = 1; j <= maxOpponents; ++j) fadeEnemyFlash(j);
    for (int j = 1; j <= maxOpponents && j <= rec.enemytotal; ++j) runEnemy(j);
    for (int k = 1; k <= partySize; ++k) checkForFall(k);
    pickOwnTarget();
  }

  // A full meter waits one frame, and then bursts by itself.
  void runFever() {
    // Tested before the meter is charged, so a meter that fills below is not seen as full until
    // the next frame.
    if (rec.fever == Fever::full) {
      rec.fever = Fever::bursting;
      staggerStrikes();
    }
    if (rec.fever == Fever::charging && ++rec.fevertimer > rec.fevertimermax) {
      game.jukebox.play(burstsfx);
      rec.fever = Fever::full;
    }
    showFeverSign(rec.fever != Fever::charging);
    if (rec.fever != Fever::bursting) return;
    for (int k = 1; k <= partySize; ++k) runStrikeClock(k);
    // With a maximum of 300 the meter fills at 301, and at two per frame it drops below 1 after
    // 151 frames.
    rec.fevertimer -= feverDrain;
    if (rec.fevertimer < 1) rec.fever = Fever::charging;
  }

  void staggerStrikes() {
    // Slots 1 to 5 start at 3, 6, 9, 12 and 15, so their strikes do not fall together.
    for (int k = 1; k <= partySize; ++k) rec.autofevertimer[k] = k * strikeStagger;
  }

  void runOwn(int k) {
    // Worked out slot by slot, because an earlier slot may have felled the target in this frame
    // and moved the selection.
    rec.myelementadvOf[k] = elementFactor(rec.myelement[k], rec.eneelementOf[rec.enemyselected]);
    if (rec.imalive[k] == Own::standing) {
      const Might might{rec.petlv[rec.unitx[k]], rec.unitatkx[k], rec.myelementadvOf[k]};
      if (rec.fever == Fever::bursting) {
        runStrike(k, might);
      } else if (--rec.atktimer[k] < 1) {
        attack(k, might);
      }
      --rec.hitenemytimer[k];
    }
    if (rec.hitenemytimer[k] < 1) landOwnBlow(k);
    fadeOwnFlash(k);
  }

  // A blow that fells its target carries on into the next one, if that stands further down the line.
  void landOwnBlow(int k) {
    rec.hitenemytimer[k] = landed;
    const Blow blow = ownBlow(k, rec.myelementadvOf[k]);
    // Goes on only while the selection moves to a higher number. If enemy 1 falls and 2 stands,
    // the same blow hits 2; if 3 falls and 1 stands, the selection goes back to 1 and the loop
    // ends. A target that survives ends it too.
    for (Whole j = 0; j < rec.enemyselected && rec.enemy.has(rec.enemyselected);) {
      j = rec.enemyselected;
      const Digits digits = j == 3 && blow.outcome == Outcome::hit ? Digits::grouped : Digits::plain;
      hitEnemy(j, blow, root.nth("dmg", j).nth("dmg", k), digits);
      if (j == 2) rec.playsound = yes;
      if (rec.enemyalive[j] != yes) passOverFallen(j);
    }
  }

  void passOverFallen(Whole fallen) {
    enemyBar(fallen).in(root).hide();
    // Counting down leaves the lowest standing enemy selected. If none stands, the selection stays
    // as it was.
    for (int j = maxOpponents; j >= 1; --j) {
      if (rec.enemyalive[j] == yes) rec.enemyselected = j;
    }
  }

  void runEnemy(int j) {
    --rec.eatktimer[j];
    --rec.hitmetimer[j];
    if (rec.enemyalive[j] != yes) return;
    if (rec.eatktimer[j] < 1) enemyAttack(j, {2 * rec.enemy[1], rec.enemypow[j], rec.eneelementadvOf[j]});
    if (rec.hitmetimer[j] >= 1) return;
    // The one struck is whoever is picked when the blow lands, not when the attack began.
    const Whole k = rec.pickme;
    hitOwn(k, rec.myhpOf[k], enemyBlow(j, rec.eneelementadvOf[j]), root["mydmg"].nth("dmg", k), Digits::grouped);
    rec.hitmetimer[j] = landed;
  }

  void checkForFall(int k) {
    if (rec.myhpOf[k] >= 1) return;
    // Lifts a negative rest to zero, which would otherwise lower the party's sum in `display`.
    rec.myhpOf[k] = 0;
    // Someone already down keeps the zero but does not fall a second time.
    if (rec.imalive[k] != Own::standing) return;
    fall(k);
    ownBar(k).in(root).hide();
  }

  void pickOwnTarget() {
    rec.pickmex = game.roll(1, partySize);
    for (int further = 0; further < partySize; ++further) {
      // Tries the rolled slot and then the next ones, wrapping round: a roll of 4 tries 4, 5, 1,
      // 2, 3. If nobody stands, `pickme` keeps its value.
      const Whole k = (rec.pickmex - 1 + further) % partySize + 1;
      if (rec.myhpOf[k] < 1) continue;
      rec.pickme = k;
      return;
    }
  }

  void display() {
    const Whole target = rec.enemyselected;
    enemyPanel_.showName(root, rec.stg, rec.name[rec.enemy[target]], rec.eneelementOf[target]);
    enemyPanel_.showHp(root, rec.enehp[target], fullHpOfEnemy(target));
    targetRing_.in(root).stopAt(target);
    for (int j = 1; j <= maxOpponents; ++j) {
      enemyBar(j).show(root, rec.enehp[j], fullHpOfEnemy(j), rec.eneelementOf[j]);
    }

    // Rebuilt from the five slots on every frame. `judge` reads it, so `display` has to run first.
    rec.myhp = 0;
    for (int k = 1; k <= partySize; ++k) {
      addTo(rec.myhp, rec.myhpOf[k]);
      ownBar(k).show(root, rec.myhpOf[k], rec.unithpx[k], rec.myelement[k]);
    }
    ownPanel_.showHp(root, rec.myhp, rec.totalhpa);
  }

  // If both sides fall in one frame, the player has won.
  void judge() {
    const bool won = rec.enemycount < 1;
    if (!won && rec.myhp > 0) return;
    if (won) {
      // Paid before `decide` starts the end banner, as fight.h asks.
      payWin();
      targetRing_.in(root).hide();
      // With the fight won, no further target can be picked.
      for (int j = 1; j <= maxOpponents; ++j) root.nth("selectene", j).hide();
    }
    endFever();
    decide(won);
  }

  void payWin() {
    advanceProgress(questProgress(rec, rec.questdifficulty), rec.stg);
    addTo(rec.gold, rec.amount);
    payAccountXp(rec);
    payTeamXp(rec);
    countFight(rec);
    fillMeters(rec);
  }

  Whole fullHpOfEnemy(Whole j) const { return j == 1 ? rec.enemyhp : j == 2 ? rec.enemyhp2 : rec.enemyhp3; }

  // The zeros make every slot fall on the next run, and the empty sum then counts as a defeat.
  void giveUp() override { rec.myhpOf.fill(0); }
  void goToNextStage() override { passThrough("quest"); }

  // Slots count from 1 and the list from 0; a slot outside the party throws.
  FighterBar& ownBar(Whole k) { return ownBars_.at(static_cast<std::size_t>(k - 1)); }
  FighterBar& enemyBar(Whole j) { return enemyBars_.at(static_cast<std::size_t>(j - 1)); }

  std::vector<FighterBar> ownBars_, enemyBars_;
  FightPanel enemyPanel_{"eneui"}, ownPanel_{"myui"};
  Held targetRing_{"catselect"};
};

}  // namespace

void addQuestBattle(Game& game) { game.add<QuestBattle>(); }

}  // namespace solvane
