// The relay battle: the owned units of the arena's band go in one at a time, lowest number first, against one
// opponent who keeps the damage that each of them has done.
#include <fmt/core.h>

#include "app/numbers.h"
#include "app/overlays.h"
#include "battle/elements.h"
#include "battle/panels.h"
#include "battle/real_time_fight.h"
#include "battle/rewards.h"
#include "relay/relay.h"
#include "relay/stage.h"
#include "state/saturating.h"

namespace solvane {
namespace {

constexpr Pace relayPace{.shortestRest = 20, .longestRest = 21, .strikeEvery = 10};
// Both are countdowns in frames: the opponent's first attack comes on the 15th frame that its
// clock runs.
constexpr Whole enemyFirstAttack = 15, firstStrikeClock = 3;
constexpr Whole weaponChoices = 6;
// Charging adds 1 a frame, so a full bar takes 240 frames of fighting. A burst starts at 239 and
// loses 2 a frame, which makes 120 frames while the fighter stands.
constexpr Whole fullFever = 240, burstStart = 239, feverDrain = 2;
constexpr Whole waitForNext = 26, nextEnters = 5;
constexpr Whole noBlowSinceEntry = 999;

constexpr int me = 1, foe = 1;  // the one slot on each side

// Runs the fight from fields of the record, with one slot on each side. `setUp` fills them, and
// `relayloop` then moves the fight on, draws the panels and judges the outcome. Between fighters
// `respawn` goes from none to waiting, when one has fallen, to entering, when the next is drawn,
// and back to none once it stands.
class RelayBattle : public RealTimeFight {
public:
  explicit RelayBattle(Game& owner) : RealTimeFight(owner, relayPace) {
    game.addScreen("relay", Screen::relay, [this] { setUp(); });
    game.onCue("offerBurst", [this](const Clip& button) {
      button["activebt"].onRelease([this, button] {
        game.click();
        rec.activatefever = yes;
        button.close();
      });
    });
  }

private:
  // A start asked for in the menu while the next stage was on its way is dropped here, so that it cannot start
  // another fight later. `begin` stops the next-stage transition.
  void setUp() {
    begin(root.at("eneui.pausebt"));
    root["bgx"].stopAt(static_cast<Whole>(Backdrop::sunset));
    rec.gotobattle = rec.showleaders = no;
    rec.activatefever = no;
    rec.respawn = Relief::none;
    // Must come before `sendNextFighter`, which passes over every place already marked as sent.
    rec.onbattle.fill(no);

    const Whole arena = rec.arenapick;
    // The count that `countArenas` made for the menu; `checkForFall` lowers it by one for each
    // fighter lost.
    rec.myunitsalive = rec.unlock[arena];
    sendNextFighter();
    rec.lastarena = arena;
    // The stage after the one fought, so that a replay of a cleared stage goes on from where it stands.
    rec.laststage = rec.o + 1;

    rec.enemytotal = 1;
    resetFighters();
    // `enehp` runs down during the fight, while `enemyhp` stays as the full amount that the panel
    // measures it against. It is set here only, so the damage done outlasts each fighter.
    rec.enehp[foe] = rec.enemyhp;
    rec.eneelementOf[foe] = rec.element[rec.enemy[1]];
    rec.atktimer[me] = 0;
    rec.eatktimer[foe] = enemyFirstAttack;
    rec.autofevertimer[me] = firstStrikeClock;
    rec.myelementadv = rec.eneelementadv = 1;
    // In arena 3 the roll of 0 to 5 gives a weapon from 3 to 8.
    rec.enemyweaponrelay = game.roll(0, weaponChoices - 1) + arena;

    addLoop("relayloop", [this] { relayloop(); });
    drawOwn();
    drawFighter(rec, enemyFigure(foe), rec.enemy[1], defaultLook(rec, rec.enemy[1]), rec.enemyweaponrelay);
    playOwn(me, "battlestill");
    playEnemy(foe, "battlestill");
    activator_.in(root).close();
    showFeverSign(false);
    ownPanel_.in(root).show();
    enemyPanel_.in(root).show();
  }

  // The lowest place of the band whose unit is owned and has not yet been sent; none leaves all as it was.
  void sendNextFighter() {
    const RarityBand& band = arenaBand(rec.arenapick);
    for (Whole p = 1; p <= bandSize(band); ++p) {
      // `p` counts places within the band, and `onbattle` is kept by place, not by unit number:
      // place 1 is the band's first unit.
      const Whole unit = band.firstUnit + p - 1;
      if (!rec.owns(unit) || rec.onbattle[p] != no) continue;
      rec.myunit = unit;
      rec.onbattle[p] = yes;
      break;
    }
    rec.myhptotal = rec.hp[rec.myunit];
    rec.myhp = rec.myhptotal;
    rec.myelement[me] = rec.element[rec.myunit];
  }

  void drawOwn() { drawFighter(rec, ownFigure(me), rec.myunit, chosenLook(rec, rec.myunit), rec.decor[1]); }

  void relayloop() {
    // Once the game is over the fight, panels and verdict stand still, but sounds, the pause panel
    // and requests are still served.
    if (rec.gameover == no) {
      feverBar_.in(root).setScaleX(fractionOf(std::min(rec.fevertimer, fullFever), fullFever));
      if (rec.battlestart == yes) fight();
      showPanels();
      judge();
    }
    playBlowSounds(game);
    showPausePanel();
    if (rec.giveup == GiveUp::retry) {
      playOwn(me, "battlestill");
      playEnemy(foe, "battlestill");
    }
    serveRequests();
  }

  bool standing() const { return rec.imalive[me] == Own::standing; }
  bool fighting() const { return rec.respawn == Relief::none; }

  void fight() {
    // Worked out anew each frame, since the next fighter may have another element. If either side
    // has none, the factors stay as they were, 1 at the start.
    if (isElement(rec.myelement[me]) && isElement(rec.eneelementOf[foe])) {
      rec.myelementadv = elementFactor(rec.myelement[me], rec.eneelementOf[foe]);
      rec.eneelementadv = elementFactor(rec.eneelementOf[foe], rec.myelement[me]);
    }
    chargeFever();
    if (rec.fever == Fever::full) drainFever();
    // Tested a second time because `drainFever` may just have ended the burst.
    if (rec.fever == Fever::full) runStrikeClock(me);
    act();
    if (standing()) --rec.hitenemytimer[me];
    if (rec.hitenemytimer[me] < 1 && rec.enemyselected == foe) landOwnBlow();
    fadeOwnFlash(me);
    fadeEnemyFlash(foe);
    // The opponent's clocks stop while no fighter is in place, so the wait for the next one does
    // not use up its attack time.
    if (rec.enemytotal >= 1 && fighting()) {
      --rec.eatktimer[foe];
      --rec.hitmetimer[foe];
    }
    if (rec.eatktimer[foe] < 1 && rec.enemyalive[foe] == yes) {
      enemyAttack(foe, {2 * rec.o, rec.enemypow[1], rec.eneelementadv});
    }
    if (rec.hitmetimer[foe] < 1 && rec.enemyalive[foe] == yes) {
      hitOwn(me, rec.myhp, enemyBlow(foe, rec.eneelementadv), root["mydmg1"], Digits::plain);
      rec.hitmetimer[foe] = landed;
    }
    // The fall is looked for after the blows, and the relief steps follow in the same frame.
    // Counting the frame of the fall as 1, the wait of 26 ends in frame 26, where the next fighter
    // is drawn and its 5 begin at once, so it stands in frame 30.
    checkForFall();
    if (rec.respawn == Relief::waiting) bringNext();
    if (rec.respawn == Relief::entering) enterNext();
  }

  void chargeFever() {
    if (rec.fever != Fever::charging) return;
    showFeverSign(false);
    if (fighting()) ++rec.fevertimer;
    const Clip& button = activator_.in(root);
    if (rec.fevertimer < fullFever) return button.close();
    // The clock is held at full until the button is tapped, so an offered burst does not run out.
    // It does not charge between fighters.
    rec.fevertimer = fullFever;
    button.open();
    if (rec.activatefever != yes) return;
    game.jukebox.play(burstsfx);
    rec.fevertimer = burstStart;
    button.close();
    showFeverSign(true);
    rec.fever = Fever::full;
    rec.activatefever = no;
  }

  void drainFever() {
    showFeverSign(true);
    if (standing()) rec.fevertimer -= feverDrain;
    if (rec.fevertimer < 1) rec.fever = Fever::charging;
  }

  void act() {
    const Might might{rec.petlv[rec.myunit], rec.atk[rec.myunit], rec.myelementadv};
    if (rec.fever != Fever::full) {
      // The order matters: the attack clock falls only while the fighter stands and no relief is
      // under way. During a burst it rests, and `runStrike` takes the place of ordinary attacks.
      if (standing() && fighting() && --rec.atktimer[me] < 1) attack(me, might);
      return;
    }
    if (standing()) runStrike(me, might);
  }

  void landOwnBlow() {
    rec.hitenemytimer[me] = landed;
    hitEnemy(foe, ownBlow(me, rec.myelementadv), root["dmg1"], Digits::grouped);
  }

  void checkForFall() {
    if (!standing() || rec.myhp >= 1) return;
    fall(me);
    rec.myhp = 0;
    // After the last fighter no relief is called; the count of 0 is what `judge` takes as the
    // loss.
    if (--rec.myunitsalive > 0) {
      rec.respawn = Relief::waiting;
      rec.respawntimer = waitForNext;
    }
  }

  void bringNext() {
    if (--rec.respawntimer >= 1) return;
    sendNextFighter();
    drawOwn();
    playOwn(me, "respawn");
    rec.respawn = Relief::entering;
    rec.respawntimer = nextEnters;
  }

  void enterNext() {
    if (--rec.respawntimer >= 1) return;
    rec.autofevertimer[me] = rec.tapfever[me] = 1;
    // Blows land when these clocks fall below 1, so 999 puts off any blow still on its way from
    // before the change.
    rec.hitmetimer[foe] = rec.hitenemytimer[me] = noBlowSinceEntry;
    // The newcomer attacks on its first frame of fighting, while the opponent has to wait its full
    // 15 again.
    rec.atktimer[me] = 0;
    rec.eatktimer[foe] = enemyFirstAttack;
    rec.imalive[me] = Own::standing;
    rec.respawn = Relief::none;
  }

  void showPanels() {
    const Whole enemy = rec.enemy[1];
    enemyPanel_.showName(root, rec.arena[rec.arenapick], rec.name[enemy], rec.eneelementOf[foe]);
    enemyPanel_.showHp(root, rec.enehp[foe], rec.enemyhp);
    ownPanel_.showName(root, rec.petlv[rec.myunit], rec.name[rec.myunit], rec.myelement[me]);
    ownPanel_.showHp(root, rec.myhp, rec.myhptotal);
    unitsText_.show(unitsLeft_.in(root), 1, std::max<Whole>(rec.myunitsalive, 0));
  }

  // The loss is tested first, so that both sides falling in one frame ends as a win.
  void judge() {
    if (rec.myunitsalive < 1) {
      endFever();
      rec.battlestart = no;
      decide(false);
    }
    if (rec.enemycount < 1) {
      advanceProgress(rec.arena[rec.arenapick], rec.o);
      // The reward is the one that `fillStage` put in the record, such as 3 for stage 101.
      addTo(rec.o1, rec.amount);
      payAccountXp(rec);
      countFight(rec);
      endFever();
      fillMeters(rec, 2);
      decide(true);
    }
  }

  // Only empties the side; `judge` then finds the loss by the same test as for a fight that was
  // lost.
  void giveUp() override {
    rec.myunitsalive = 0;
    rec.myhp = 0;
  }

  // The parade menu's set-up takes up `lastarena` and `laststage`, which `setUp` stored here.
  void goToNextStage() override { passThrough("parade"); }

  FightPanel enemyPanel_{"eneui"}, ownPanel_{"myui"};
  Held activator_{"activator"}, feverBar_{"myui.feverbar.barx"}, unitsLeft_{"myui.unitsx"};
  LiveText<Whole> unitsText_;
};

}  // namespace

void addRelayBattle(Game& game) { game.add<RelayBattle>(); }

}  // namespace solvane
