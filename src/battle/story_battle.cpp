// The story battle, which the challenges share: turn by turn, the team against waves of up to five enemies.
// The player picks one action a turn; then every enemy whose counter has run out acts, in slot order. The figures'
// animations say when a blow lands and when an action is over, through the signals of the record.
#include <algorithm>
#include <array>
#include <optional>

#include <fmt/core.h>

#include "app/figure.h"
#include "app/numbers.h"
#include "app/overlays.h"
#include "battle/battle.h"
#include "battle/blows.h"
#include "battle/crowding.h"
#include "battle/elements.h"
#include "battle/fight.h"
#include "battle/lag_reducer.h"
#include "battle/panels.h"
#include "battle/rewards.h"
#include "battle/story_turns.h"
#include "battle/waves.h"
#include "state/progress.h"
#include "state/saturating.h"

namespace solvane {
namespace {

// The enemies of a stage for which the tables hold no waves, since the loader then leaves `eunit`
// as it is. The 0 is an empty slot.
constexpr Whole startingKinds[] = {1, 2, 1, 2, 0};
constexpr Whole bubbleSizes = 4;
constexpr Whole barHeight = 155;
constexpr double leastShare = 0.5;             // of its own size, the least that an enemy stands at in a crowded wave
constexpr Whole noHealTarget = partySize + 1;  // `mesel` shows nothing there

// The forms of the wave banner's words and of a card's hit points.
constexpr int waveForm = 1, finalWaveForm = 2;
constexpr int hpForm = 1, fallenHpForm = 2;

// The enemies' blows on the stages whose enemies are fiercer.
struct EnemyRolls {
  // The first two are the highest numbers that the dodge and critical rolls can give; the third is
  // the bound handed to `outcomeOf` for a critical. On a fierce stage the bound stays at 11 while
  // the sides drop from 100 to 20, so 10 rolls in 20 lie below it instead of 10 in 100.
  Whole dodgeSides, critSides, critBelow;
};
constexpr EnemyRolls usualRolls{100, 100, 11}, fierceRolls{200, 20, 11};

// An own blow on the target, or on every enemy standing.
enum class Aim { single, everyone };

struct Quote {
  std::string text;
  Whole bubble = 3;
};

// The defaults are what `startSpecial` shows when the table has no line for the stage and number
// drawn.
struct BossLine {
  Whole face = 1, bubble = 3;
  std::string text;
};

// The stage whose boss it is, and its portrait.
constexpr Whole bossPortrait(Whole stage) { return 102 + (stage - 50) / 25; }

// A machine of turns that moves by one state a frame. A choice leads from `choosing` through
// `ownStarts` and `ownActs` to `enemyPhase`; each enemy that is due then passes through
// `enemyAims` and `enemyActs` and back to `enemyPhase`, until none is due and the player chooses
// again. The acting states wait for `startattack`, `gethit`, `getheal` and `finishturn`, and clear
// each once it is used. A second loop loads a wave whenever `getenemyinfo` is raised.
class StoryBattle : public Fight {
public:
  explicit StoryBattle(Game& owner)
      : Fight(owner), tables_(game.platform.assets.table("enemy_kinds"), game.platform.assets.table("waves")) {
    const Table& quotes = game.platform.assets.table("battle_quotes");
    for (std::size_t row = 0; row < quotes.size(); ++row) {
      quotes_[quotes.whole(row, "unit")] = {quotes.text(row, "quote"), quotes.whole(row, "bubble")};
    }
    const Table& skills = game.platform.assets.table("skills");
    for (std::size_t row = 0; row < skills.size(); ++row) skillNames_.push_back(skills.text(row, "name"));
    const Table& lines = game.platform.assets.table("boss_lines");
    for (std::size_t row = 0; row < lines.size(); ++row) {
      bossLines_[{lines.whole(row, "stage"), lines.whole(row, "line")}] = {
          lines.whole(row, "face"), lines.whole(row, "bubble"), lines.text(row, "text")};
    }
    game.addScreen("storybattle", Screen::storybattle, [this] { setUp(); });
    // Answers the cut-in of a skill, the team's or a boss's; the acting state takes the flag on
    // its next step and plays the skill itself.
    game.onCue("skillMayStart", [this](const Clip&) { rec.startattack = yes; });
    game.onCue("enemyRests", [this](const Clip& figure) {
      // With the lag reducer on, stopping at the present frame freezes the figure where it is.
      if (rec.lagreducer == yes) figure.stopAt(figure.frame());
    });
    game.onCue("fightersHome", [this](const Clip&) { sendEveryoneHome(); });
    game.onCue("nextWave", [this](const Clip&) {
      // Only the number and the request are set here. The loader fields the enemies in its own
      // step, and the turns stay shut until `waveBannerOver` clears `wavecompleted`.
      ++rec.wave;
      rec.getenemyinfo = yes;
    });
    game.onCue("nameWave", [this](const Clip& banner) {
      const Clip words = banner.at("wavex.wavex");
      rec.wave == rec.maxwaves ? words.setForm(finalWaveForm) : words.setForm(waveForm, rec.wave, rec.maxwaves);
    });
    game.onCue("waveBannerOver", [this](const Clip&) { rec.wavecompleted = no; });
  }

private:
  // ---- The set-up ----

  void setUp() {
    // A challenge brings its own team, which replaces the one in `unitx` before any slot is filled
    // from it.
    if (rec.gamemode == Mode::challenge) {
      rec.amount = rec.xpp = 0;
      for (int k = 1; k <= partySize; ++k) rec.unitx[k] = rec.cunit[k];
    } else {
      keepStageShells();
    }
    holdClips();
    const Clip pausebt = root.at("eneui.pausebt");
    pausebt.onRelease([this] {
      if (mayPause()) game.click();
    });
    begin(pausebt);
    // Makes the first frame put the figures in order.
    rec.depthgox = yes;
    rec.removestuff = no;
    rec.bossskillturn = 0;
    const Whole backdrop = backdropOf(rec);
    root["bgx"].stopAt(backdrop);
    root["arena"].stopAt(backdrop);
    applyLagReducer(rec, root["storyui"]);
    rec.maxstars = 20;
    rec.stars = rec.maxstars / 2;

    resetEnemies();
    for (int k = 1; k <= partySize; ++k) {
      rec.squote[k] = "";
      rec.slength[k] = k;
    }
    rec.maxwaves = 3;
    rec.wave = 1;
    rec.eneselect = rec.meselect = 1;
    rec.turn = Turn::choosing;
    rec.mypick = 0;
    rec.useskill = Move::skill;
    // The attack and the boss line are drawn afresh before each use, so the set-up draws nothing, and the draws
    // follow one another in the order of the turns.
    rec.rndatk = 1;
    rec.enemyattack = 1;
    rec.aoeattack = Stance::atTarget;
    rec.bossface = 1;
    rec.useelement = Elements::water;
    rec.startelement = no;
    rec.eneweakness.fill(1);
    rec.myweakness.fill(1);
    rec.gethit = rec.getheal = rec.finishturn = rec.startattack = no;

    rec.yup = barHeight;
    for (int k = 1; k <= partySize; ++k) {
      // Reads where the clips stand on entry and keeps that as home, so it has to run before
      // anything moves them. The `spawn` clips are hidden, but their positions go on serving as
      // the spots where attackers stand.
      const Point own = root.nth("char", k).position(), enemy = root.nth("echar", k).position();
      rec.myspawnx[k] = own.x;
      rec.myspawny[k] = own.y;
      rec.enespawnx[k] = enemy.x;
      rec.enespawny[k] = enemy.y;
      root.nth("spawn", k).hide();
      rec.skillturn[k] = 0;
      rec.mealive[k] = yes;
    }
    rec.wavecompleted = no;

    root["autobt"].stopAt(rec.automode);
    attachButtons();
    rec.summonchibi = no;
    addLoop("storybattleloop", [this] { storybattleloop(); });
    // Starts at the first empty slot: a team of three hides slots 4 and 5, and a full team starts
    // past the end and hides none. The clamp keeps a count out of range from reaching outside the
    // slots.
    for (int k = static_cast<int>(std::clamp<Whole>(rec.totalinbattle + 1, 1, partySize + 1)); k <= partySize; ++k) {
      for (std::string_view stem : {"char", "dmg", "mybar"}) root.nth(stem, k).hide();
      root["storyui"].nth("s", k).hide();
      root["storyui"].nth("emptyseat", k).show();
      // An empty slot must count as fallen, or `allDown` could never be true for a small team.
      rec.mealive[k] = no;
    }
    for (rec.it = 1; rec.it <= std::min<Whole>(rec.totalinbattle, partySize); ++rec.it)
      fieldOwn(static_cast<int>(rec.it));
    attachTargets();
    // The first wave comes by the same road as the later ones, through the request that
    // `enebattleloop` serves.
    rec.getenemyinfo = yes;
    addLoop("enebattleloop", [this] { enebattleloop(); });
  }

  // The clips that the step shows on every frame, found once at each entry.
  void holdClips() {
    // Emptying the whole structure also drops the kept parts and the live texts, which belong to
    // the clips of the entry before.
    shown_ = {};
    for (int k = 1; k <= partySize; ++k) {
      const auto slot = static_cast<std::size_t>(k - 1);
      shown_.figures.at(slot) = root.nth("char", k);
      shown_.enemies.at(slot) = root.nth("echar", k);
      shown_.bars.at(slot) = root.nth("mybar", k);
      shown_.cards.at(slot) = root["storyui"].nth("s", k);
    }
    shown_.gauge = root["storyui"]["stars"];
    shown_.waves = root["wavesx"]["wavex"];
    shown_.stacking = stackingParts();
    // With no remembered order, the first `restack` cannot take the new clips for ones already
    // raised.
    stacked_.clear();
  }

  // A first clear pays gems in place of the stage's shells and says so in `amount`. Fighting the same stage again
  // straight after, as a retry does, pays the stage's own shells once more.
  void keepStageShells() {
    const bool sameStage = rec.playstage == shellsStage_ && rec.storydifficulty == shellsDifficulty_;
    // If a stage worth 200 shells has been cleared for the first time, `payWin` has put the gems
    // into `amount`. On a retry the 200 kept here replace them; on another stage the new `amount`
    // is kept as it comes.
    if (rec.firstgem == yes && sameStage) rec.amount = stageShells_;
    stageShells_ = rec.amount;
    shellsStage_ = rec.playstage;
    shellsDifficulty_ = rec.storydifficulty;
  }

  static Whole backdropOf(const Record& rec) {
    // Outside the easy story, the difficulty's own number is the frame.
    if (rec.gamemode != Mode::story || rec.storydifficulty != Difficulty::easy) return rec.storydifficulty;
    const Whole stage = rec.playstage;
    // Tested before the range below, so stages 15 and 20 get frame 3 although they lie within 11
    // to 24. Stage 12 gets 2 and stage 7 gets 1.
    if (stage % 5 == 0) return 3;
    return stage >= 11 && stage <= 24 ? 2 : 1;
  }

  void resetEnemies() {
    for (int k = 1; k <= enemySlots; ++k) {
      // These values only fill the slots until the loader fields a wave, which happens in the
      // second loop.
      rec.eunit[k] = startingKinds[k - 1];
      rec.eneele[k] = k;
      rec.enelevel[k] = rec.eneatk[k] = 1;
      rec.basehp[k] = 100;
      rec.baseatk[k] = 10;
      rec.baseturn[k] = 1;
      rec.maxenehp[k] = rec.enehp[k] = 200;
      rec.enemyturn[k] = 3;
      rec.enemyalive[k] = yes;
      rec.enename[k] = "Enemy Name";
      rec.eneelename[k] = "Element";
    }
  }

  void fieldOwn(int k) {
    const Whole unit = rec.unitx[k];
    rec.unitelex[k] = rec.element[unit];
    rec.rarityx[k] = rec.rarity[unit];
    // The fight works on copies held by slot: `unithpx` stays as the full amount, which caps heals
    // and scales the bars, while `myhpOf` goes up and down.
    rec.unithpx[k] = rec.myhpOf[k] = rec.hp[unit];
    rec.unitatkx[k] = rec.atk[unit];
    rec.skillx[k] = rec.skill[unit];

    const Clip figure = root.nth("char", k);
    placeBar(k);
    root.nth("mybar", k)["elex"].stopAt(rec.unitelex[k]);

    const Clip card = root["storyui"].nth("s", k);
    card["rarity"].stopAt(rec.rarityx[k]);
    card["bgx"].stopAt(rec.unitelex[k]);
    card["bgx"]["skillx"].setText(skillName(rec.skillx[k]));
    card["eleshow"].stopAt(rec.unitelex[k]);
    card["lvlx"].setValues(rec.petlv[unit]);
    drawhead(card, headFrameOf(unit), rec.skintone[unit]);
    card["skillx"].stopAt(rec.skillx[k]);

    drawFighter(rec, figure, unit, chosenLook(rec, unit), rec.decor[1]);
    figure["char"].stopAt("sbattlestill");
    const auto quote = quotes_.find(unit);
    // A unit without a quote keeps what `setUp` gave the slot, an empty text and a bubble numbered
    // like the slot.
    if (quote == quotes_.end()) return;
    rec.squote[k] = quote->second.text;
    rec.slength[k] = quote->second.bubble;
  }

  // Out of the player's turn, or for a fighter who cannot, the attack and skill buttons do nothing.
  bool mayAttack(int k) const { return rec.turn == Turn::choosing && rec.mealive[k] == yes; }
  bool mayUseSkill(int k) const { return rec.turn == Turn::choosing && canUseSkill(rec, k); }

  std::string_view skillName(Whole skill) const {
    return skill >= 1 && skill <= std::ssize(skillNames_) ? std::string_view(skillNames_[skill - 1]) : "";
  }

  void attachButtons() {
    const Clip panel = root["storyui"];
    for (int k = 1; k <= partySize; ++k) {
      panel.nth("attackbt", k).onRelease([this, k] {
        // The release repeats the test that `pressableWhile` makes below. The two must agree, or a
        // button would look ready and do nothing.
        if (!mayAttack(k)) return;
        game.click();
        choose(k, Move::attack);
      });
      panel.nth("summonbt", k).onRelease([this, k] {
        if (!mayUseSkill(k)) return;
        game.click();
        choose(k, Move::skill);
      });
      panel.nth("attackbt", k).pressableWhile([this, k] { return mayAttack(k); });
      panel.nth("summonbt", k).pressableWhile([this, k] { return mayUseSkill(k); });
    }
    root["autobt"].onRelease([this] {
      if (rec.battlestart == yes) {
        game.click();
        rec.automode = rec.automode == yes ? no : yes;
      }
      // Runs even when the press was refused, so that the button again shows the mode in force.
      root["autobt"].stopAt(rec.automode);
    });
    root["autobt"].pressableWhile([this] { return rec.battlestart == yes; });
  }

  void attachTargets() {
    for (int k = 1; k <= partySize; ++k) {
      root.nth("selectenebt", k).onRelease([this, k] {
        // Targets change only while the player is choosing. `ownHit` reads `eneselect` when the
        // blow lands, so a later change would turn an attack that is under way.
        if (rec.turn != Turn::choosing || rec.enemyalive[k] != yes) return;
        game.click();
        rec.eneselect = k;
      });
      root.nth("selectmebt", k).onRelease([this, k] {
        if (rec.turn != Turn::choosing || rec.mealive[k] != yes) return;
        game.click();
        rec.meselect = k;
      });
    }
  }

  // The bookkeeping of a choice, by a button or by auto mode.
  void choose(int k, Whole action) {
    // Leaving `choosing` at once shuts the buttons, so one turn takes one action. The cost is not
    // checked here: a caller must already know that the skill can be used.
    rec.turn = Turn::ownStarts;
    rec.mypick = k;
    rec.useskill = action;
    if (action == Move::attack) {
      ++rec.stars;
      return;
    }
    rec.stars -= rec.rarityx[k];
    // One more than the wait, because `startOwnAction` lowers every wait in this same action. A
    // rarity of 3 sets 4, which becomes 3 at once and reaches 0 after three more of the team's
    // actions.
    rec.skillturn[k] = rec.rarityx[k] + 1;
  }

  // ---- The step ----

  void storybattleloop() {
    if (rec.battlestart == yes) {
      // The request was left by `startOwnAction` in the frame before. Serving it ahead of
      // `takeTurn` has the factors ready before `runOwnAction` can land a first blow.
      if (std::exchange(rec.startelement, no) == yes) {
        for (int j = 1; j <= enemySlots; ++j) rec.eneweakness[j] = elementFactor(rec.useelement, rec.eneele[j]);
      }
      // Between waves the turns stand still, while the display and the requests below go on.
      if (rec.wavecompleted == no) takeTurn();
      judge();
    }
    display();
    serveRequests();
  }

  void takeTurn() {
    switch (rec.turn) {
      case Turn::choosing: return choosing();
      case Turn::ownStarts: return startOwnAction();
      case Turn::ownActs: return runOwnAction();
      case Turn::enemyPhase: return enemyPhase();
      case Turn::enemyAims: return aimEnemy();
      case Turn::enemyActs: return runEnemyAction();
      default: return;
    }
  }

  void choosing() {
    root["mesel"].stopAt(rec.meselect);
    if (rec.automode != yes) return;
    const Choice choice = autoChoice(rec);
    // Slot 0 means that there is nothing to choose, and the state stays at `choosing` for another
    // try on the next frame.
    if (choice.slot > 0) choose(choice.slot, choice.action);
  }

  void startOwnAction() {
    // The slot past the last one, so that the mark of the heal target disappears while others act.
    root["mesel"].stopAt(noHealTarget);
    const int k = static_cast<int>(rec.mypick);
    const Whole unit = rec.unitx[k];
    if (rec.useskill == Move::attack) {
      rec.rndatk = game.roll(1, 3);
      rig(k).playFrom(fmt::format("sattack{}", rec.rndatk));
      standAt(k, rec.eneselect);
    } else if (rec.lagreducer != yes) {
      // With the cut-in playing, the skill waits for the `skillMayStart` cue. The lag reducer
      // leaves the cut-in out, so the last branch has to raise the flag itself.
      game.jukebox.play(summonsfx);
      const Clip cutIn = root[unit >= firstPortraitUnit ? "summon" : "summon2"];
      cutIn.playFrom("start");
      if (unit >= firstPortraitUnit) cutIn["portrait"].stopAt(unit - firstPortraitUnit + 1);
      // Only a request: `display` dresses the figure of the small cut-in at the end of this same
      // step.
      if (unit < firstPortraitUnit) rec.summonchibi = yes;
      cutIn["chatbox"].stopAt(std::clamp<Whole>(rec.slength[k], 1, bubbleSizes));
      cutIn["chatbox"]["chatx"].setText(rec.squote[k]);
    } else {
      rec.startattack = yes;
    }
    rec.useelement = rec.unitelex[k];
    rec.startelement = yes;

    // The clocks run by the team's actions, not by frames: each action takes one from every wait
    // and from the counter of every enemy standing. One loop serves both sides because they have
    // equally many slots.
    for (int j = 1; j <= partySize; ++j) {
      if (rec.skillturn[j] > 0) --rec.skillturn[j];
      if (rec.enemyalive[j] == yes) --rec.enemyturn[j];
    }
    --rec.bossskillturn;
    rec.turn = Turn::ownActs;
  }

  void runOwnAction() {
    const int k = static_cast<int>(rec.mypick);
    // Served before the hits, so a skill has started before its blow is looked for.
    if (rec.startattack == yes) {
      startSkill(k);
      rec.startattack = no;
    }
    if (rec.getheal == yes) {
      heal(k);
      rec.getheal = no;
    }
    if (rec.gethit == yes) {
      // An attack may signal several hits. Each is rolled on its own, and `ownHit` ignores those
      // that come after the target has fallen.
      ownHit(k, static_cast<int>(rec.eneselect), Aim::single);
    } else if (rec.gethit == onEveryone) {
      for (int t = 1; t <= enemySlots; ++t) {
        if (rec.enemyalive[t] == yes) ownHit(k, t, Aim::everyone);
      }
    }
    // Cleared in the frame that uses it, or the same blow would land again on the next one.
    rec.gethit = no;
    // Until the animation says it is over, this state runs again on every frame.
    if (rec.finishturn != yes) return;
    goHome(k);
    rec.finishturn = no;
    rec.turn = Turn::enemyPhase;
  }

  void startSkill(int k) {
    switch (rec.skillx[k]) {
      case Skill::single:
        rig(k).playFrom("sskill1");
        standAt(k, rec.eneselect);
        break;
      case Skill::everyone:
        rig(k).playFrom("sskill2");
        standAt(k, middleSlot);
        break;
      // The remaining skills heal, so the fighter stays at home and `getheal` does the work.
      default:
        game.jukebox.play(healsfx);
        rig(k).playFrom("sskill3");
        break;
    }
  }

  Might ownMight(int k, Real factor) const { return {rec.petlv[rec.unitx[k]], rec.unitatkx[k], factor}; }

  // A critical single blow is written in plain digits; every other amount of the team's is grouped. The rolls are
  // kept by the enemy struck, and the amount by the one who strikes, or by the enemy when the blow is on them all.
  void ownHit(int k, int t, Aim aim) {
    if (rec.enemyalive[t] != yes) return;
    rec.dodgernd[t] = game.roll(1, 100);
    rec.critrnd[t] = game.roll(1, 100);
    Whole& amount = rec.damage[aim == Aim::single ? k : t];
    // The factor goes into the roll as well as into the blow, and it has to be the one worked out
    // for this action's element.
    amount = rollDamage(game, ownMight(k, rec.eneweakness[t]));
    const Blow blow{outcomeOf(rec.dodgernd[t], rec.critrnd[t]), amount, rec.eneweakness[t]};
    const Clip holder = root.nth("echar", t);
    const bool plain = blow.outcome == Outcome::critical && aim == Aim::single;
    showBlow(rec, holder["edmg"], blow, plain ? Digits::plain : Digits::grouped);
    if (blow.outcome == Outcome::miss) return;
    holder["char"].playFrom("hit");
    root.nth("eneeffects", t).playFrom("effect1");
    takeFrom(rec.enehp[t], blow.loss());
    if (rec.enehp[t] >= 1) return;
    // Replaces the `hit` run begun just above.
    holder["char"].playFrom("death");
    holder["ebar"].hide();
    holder["turnsx"].hide();
    // The counter gets its own value for the fallen, and `startOwnAction` lowers only those of the
    // standing, so it stays there until the next wave is loaded.
    rec.enemyturn[t] = fallenTurns;
    rec.enemyalive[t] = no;
  }

  // Heals never miss, are never critical and know no elements.
  void heal(int k) {
    const bool all = rec.skillx[k] == Skill::healAll;
    // Rolled once and shared, so a heal for all gives everyone the same amount, at a factor of 0.5
    // against 2 for a single target.
    const Whole amount = rec.damage[k] = rollDamage(game, ownMight(k, all ? 0.5 : 2));
    for (int j = 1; j <= partySize; ++j) {
      if (rec.mealive[j] != yes || (!all && j != rec.meselect)) continue;
      showHeal(root.nth("dmg", j), amount);
      root.nth("effects", j).playFrom("effect4");
      // Never above the full amount: 90 of 100 healed by 30 gives 100.
      rec.myhpOf[j] = std::min(saturatingSum(rec.myhpOf[j], amount), rec.unithpx[j]);
    }
  }

  void enemyPhase() {
    // The target may have fallen in the action just ended. Moving the choice here leaves the
    // player with a standing enemy when the turn comes back.
    if (rec.enemyalive[rec.eneselect] != yes) {
      rec.eneselect = nextStanding(rec.enemyalive, 1, static_cast<int>(rec.eneselect));
    }
    // Each enemy that has acted returns to this state, so the question is asked again until nobody
    // is due.
    const int e = enemyDue(rec);
    if (e == 0) {
      rec.turn = Turn::choosing;
      return;
    }
    // Wound up again before the attack, so that this enemy is not found due a second time: with a
    // `baseturn` of 2 it waits for two more actions of the team.
    rec.enemyturn[e] = rec.baseturn[e];
    rec.enemyattack = e;
    rec.useelement = rec.eneele[e];
    // Only the middle slot of a boss stage has a special, and only when its rest has run out.
    // `setUp` starts the rest at 0, so the first time that this enemy is due brings the special.
    if (e == middleSlot && isBossStage(rec.playstage) && rec.bossskillturn < 1) {
      startSpecial();
    } else {
      rec.aoeattack = Stance::atTarget;
      root.nth("echar", e)["char"].playFrom("attack");
    }
    rec.turn = Turn::enemyAims;
  }

  void startSpecial() {
    const Whole stage = rec.playstage;
    // On stage 75 the boss goes to one target; on the others it takes the middle of the team.
    rec.aoeattack = stage == 75 ? Stance::atTarget : Stance::middle;
    rec.bossskillturn = bossRest(stage);
    game.jukebox.play(summonsfx);
    const Clip cutIn = root["summon"];
    cutIn.playFrom("start");
    // The portrait follows from the stage by whole division: 50 gives 102, and 75 gives 102 + 25 /
    // 25 = 103.
    cutIn["portrait"].stopAt(bossPortrait(stage));
    // The number drawn is the key of the line, and the face comes from the table's row, not from
    // this number.
    rec.bossface = game.roll(1, 3);
    const auto line = bossLines_.find({stage, rec.bossface});
    const BossLine said = line == bossLines_.end() ? BossLine{} : line->second;
    cutIn["portrait"]["portrait"].stopAt(said.face);
    cutIn["chatbox"].stopAt(said.bubble);
    cutIn["chatbox"]["chatx"].setText(said.text);
  }

  void aimEnemy() {
    // The draw covers all the slots and may name one that is empty or fallen, so it is just the
    // place where the search for a standing fighter starts.
    rec.pickmex = game.roll(1, partySize);
    rec.pickme = nextStanding(rec.mealive, static_cast<int>(rec.pickmex), static_cast<int>(rec.pickme));
    // Worked out for the whole team, because the blow may turn out to be on everyone.
    for (int k = 1; k <= partySize; ++k) rec.myweakness[k] = elementFactor(rec.useelement, rec.unitelex[k]);
    // The order is made later in this same step, when `turn` already says `enemyActs`, and so the
    // enemies come to the front.
    rec.depthgox = yes;
    rec.turn = Turn::enemyActs;
  }

  void runEnemyAction() {
    const int e = static_cast<int>(rec.enemyattack);
    const Clip holder = root.nth("echar", e);
    // With a single target the figure stands there from the first frame. For the middle it waits
    // at home until `startattack` comes, so it does not move while the cut-in plays.
    if (rec.aoeattack == Stance::atTarget) {
      holder.moveTo(root.nth("spawn", rec.pickme).position());
    } else if (rec.startattack == yes) {
      holder.moveTo(root.nth("spawn", middleSlot).position());
    }
    if (rec.startattack == yes) {
      // Only a special raises `startattack`, and only the middle slot has one; a plain attack was
      // already started in `enemyPhase`.
      root.nth("echar", middleSlot)["char"].playFrom("skill");
      rec.startattack = no;
    }
    if (rec.gethit == yes) {
      enemyHit(e, static_cast<int>(rec.pickme));
    } else if (rec.gethit == onEveryone) {
      for (int p = 1; p <= partySize; ++p) {
        if (rec.mealive[p] == yes) enemyHit(e, p);
      }
    }
    rec.gethit = no;
    if (rec.finishturn != yes) return;
    holder.moveTo({rec.enespawnx[e], rec.enespawny[e]});
    rec.depthgox = yes;
    rec.finishturn = no;
    // Every enemy action gives the team a star, so two enemies in one phase give two. `display`
    // cuts the sum down to the maximum.
    ++rec.stars;
    rec.turn = Turn::enemyPhase;
  }

  void enemyHit(int e, int p) {
    // The target may have fallen to an earlier hit of the same attack.
    if (rec.mealive[p] != yes) return;
    const EnemyRolls rolls = hasFierceEnemies(rec) ? fierceRolls : usualRolls;
    rec.dodgernd[p] = game.roll(1, rolls.dodgeSides);
    rec.critrnd[p] = game.roll(1, rolls.critSides);
    // Its rolls are kept by the slot struck, its amount by the enemy.
    rec.damage[e] = rollDamage(game, {rec.enelevel[e], rec.eneatk[e], rec.myweakness[p]});
    const Blow blow{outcomeOf(rec.dodgernd[p], rec.critrnd[p], rolls.critBelow), rec.damage[e], rec.myweakness[p]};
    showBlow(rec, root.nth("dmg", p), blow, Digits::plain);
    if (blow.outcome == Outcome::miss) return;
    rig(p).playFrom("storyhit");
    root.nth("effects", p).playFrom("effect1");
    takeFrom(rec.myhpOf[p], blow.loss());
    if (rec.myhpOf[p] >= 1) return;
    rig(p).playFrom("sdeath");
    root.nth("mybar", p).hide();
    rec.mealive[p] = no;
    // The heal target must not stay on the fallen. The search starts at the slot after it and
    // wraps round: from slot 5 it starts at 5 % 5 + 1 = 1.
    if (p == rec.meselect) rec.meselect = nextStanding(rec.mealive, p % partySize + 1, p);
  }

  // ---- Where the fighters stand ----

  Clip rig(int k) const { return root.nth("char", k)["char"]; }

  void placeBar(int k) {
    const Point at = root.nth("char", k).position();
    // The bar is not a part of the figure and has to be placed again after each move. Heights
    // count downward, so taking `yup` away puts it above.
    root.nth("mybar", k).moveTo({at.x, at.y - static_cast<double>(rec.yup)});
  }

  void standAt(int k, Whole spot) {
    root.nth("char", k).moveTo(root.nth("spawn", spot).position());
    placeBar(k);
    rec.depthgox = yes;
  }

  void goHome(int k) {
    root.nth("char", k).moveTo({rec.myspawnx[k], rec.myspawny[k]});
    placeBar(k);
    rec.depthgox = yes;
  }

  void sendEveryoneHome() {
    for (int k = 1; k <= partySize; ++k) {
      root.nth("char", k).moveTo({rec.myspawnx[k], rec.myspawny[k]});
      // Both sides go home whoever was acting, since either may have a fighter away from its
      // place.
      root.nth("echar", k).moveTo({rec.enespawnx[k], rec.enespawny[k]});
      placeBar(k);
    }
    rec.depthgox = yes;
  }

  // ---- The end of a wave, and of the fight ----

  static bool allDown(const Family<Whole, 1, 5>& alive) {
    return std::ranges::none_of(alive, [](Whole flag) { return flag == yes; });
  }

  // Both sides down in one frame is a loss: the first test closes the wave before the second can see it.
  void judge() {
    if (allDown(rec.mealive) && rec.wavecompleted == no) {
      // Closes the verdict: `wavecompleted` guards both tests, so a defeat is decided once and not
      // again on every frame.
      rec.wavecompleted = yes;
      root["optionsbattle"].close();
      decide(false);
    }
    if (!allDown(rec.enemyalive) || rec.wavecompleted != no) return;
    rec.wavecompleted = yes;
    if (rec.wave < rec.maxwaves) {
      // The animation carries the fight on: `nextWave` raises the number and asks for the enemies,
      // and `waveBannerOver` opens the turns again.
      root["wavecomplete"].playFrom("start");
      rec.turn = Turn::choosing;
      // Signals left from the last blow would otherwise strike in the next wave.
      rec.gethit = rec.startattack = rec.finishturn = no;
      rec.useskill = Move::attack;
      ++rec.stars;
      return;
    }
    // Paid before `decide`, so the record already holds the pay and the marks when the win is
    // announced.
    payWin();
    decide(true);
  }

  void payWin() {
    // Set first, because the account and the team are both paid from `xpp`.
    rec.xpp = rec.storyxp;
    if (rec.gamemode == Mode::story) {
      // With progress at 12, clearing stage 12 moves it to 13 and pays the gems; clearing stage 7
      // again leaves it alone and pays `amount` to `gold`.
      if (advanceProgress(storyProgress(rec), rec.playstage)) {
        rec.amount = firstClearGems;
        rec.firstgem = yes;
        addTo(rec.o1, firstClearGems);
      } else {
        addTo(rec.gold, rec.amount);
      }
      payAccountXp(rec);
    } else {
      // A challenge pays no currency and no account XP, but the team still gets `storyxp` below.
      rec.amount = 0;
    }
    // The XP must be paid before `countFight`, which sets the account's mark from the new total.
    payTeamXp(rec);
    countFight(rec);
    fillMeters(rec);
  }

  // ---- What the step shows ----

  void display() {
    for (int j = 1; j <= enemySlots; ++j) showEnemy(j);
    for (int k = 1; k <= partySize; ++k) showOwn(k);
    // Stars are gained in several places without a limit, and this line holds them to it once a
    // frame, before the gauge is drawn.
    rec.stars = std::min(rec.stars, rec.maxstars);
    showTarget();
    playBlowSounds(game);
    showPausePanel();
    if (std::exchange(rec.depthgox, no) == yes) restack();
    showStars();
    shown_.waveText.show(shown_.waves, 1, rec.wave, rec.maxwaves);
    if (std::exchange(rec.summonchibi, no) == yes) dressSmallCutIn();
  }

  void showEnemy(int j) {
    const Clip& holder = enemy(j);
    HeldEnemy& parts = shown_.enemyParts.at(static_cast<std::size_t>(j - 1));
    keptPart(parts.arrow, holder, "arrowx").setVisible(j == rec.eneselect);
    const Clip& turns = keptPart(parts.turns, holder, "turnsx");
    // A count of 0 has a frame of its own by name; the other counts are used as frame numbers.
    rec.enemyturn[j] == 0 ? turns.stopAt("zero") : turns.stopAt(rec.enemyturn[j]);
    keptPart(parts.hpBar, keptPart(parts.bar, holder, "ebar"), "hpbar")
        .setScaleX(fractionOf(rec.enehp[j], rec.maxenehp[j]));
  }

  void showOwn(int k) {
    const Clip& card = shown_.cards.at(static_cast<std::size_t>(k - 1));
    HeldCard& parts = shown_.cardParts.at(static_cast<std::size_t>(k - 1));
    // Damage can carry the value below 0, which would otherwise stay in the record.
    if (rec.myhpOf[k] < 1) rec.myhpOf[k] = 0;
    const Whole hp = rec.myhpOf[k];
    const Clip& hpText = keptPart(parts.hp, card, "hpx");
    hp < 1 ? parts.fallenText.show(hpText, fallenHpForm) : parts.hpText.show(hpText, hpForm, hp);
    const double share = hp < 1 ? 0 : fractionOf(hp, rec.unithpx[k]);
    keptPart(parts.hpBar, card, "hpbar").setScaleX(share);
    keptPart(parts.fighterHpBar, shown_.bars.at(static_cast<std::size_t>(k - 1)), "hpbar").setScaleX(share);

    const Clip& status = keptPart(parts.status, card, "turnsx");
    status.show();
    // The first reason that holds is the one shown: fallen, then waiting, then too few stars. A
    // fighter of rarity 3 who waits for nothing while there are 2 stars shows `fewstars`; with 3
    // the sign is hidden.
    if (rec.mealive[k] != yes) {
      status.stopAt("down");
    } else if (rec.skillturn[k] > 0) {
      status.stopAt("cooling");
      parts.turnsText.show(keptPart(parts.turns, status, "turnsx"), 1, rec.skillturn[k]);
    } else if (rec.stars < rec.rarityx[k]) {
      status.stopAt("fewstars");
    } else {
      status.hide();
    }
  }

  void showTarget() {
    const Whole j = rec.eneselect;
    enemyPanel_.showName(root, rec.enelevel[j], rec.eneelename[j] + rec.enename[j], rec.eneele[j]);
    enemyPanel_.showHp(root, rec.enehp[j], rec.maxenehp[j]);
  }

  void showStars() {
    const Clip& gauge = shown_.gauge;
    keptPart(shown_.starFill, gauge, "starx").setScaleY(fractionOf(rec.stars, rec.maxstars));
    const Clip& count = keptPart(shown_.starCount, gauge, "numbersx");
    rec.stars <= 0 ? count.stopAt("zero") : count.stopAt(rec.stars);
  }

  // The side that acts stands in front, and within a side whoever is lower on the screen. Each raise looks over the
  // rest of the stage, and nothing else raises these clips, so the order last made still stands and is not made again.
  void restack() {
    std::vector<Clip> order;
    const auto bySide = [&](const Slots& side) {
      Slots sorted = side;
      // Sorting is stable, so fighters at the same height keep the order of their slots and do not
      // change places from one call to the next.
      std::ranges::stable_sort(sorted, {}, [](const Clip& clip) { return clip.position().y; });
      order.insert(order.end(), sorted.begin(), sorted.end());
    };
    // Relies on the states being numbered in the order of the turn, with those of the team first.
    const bool ownTurn = rec.turn <= Turn::ownActs;
    bySide(ownTurn ? shown_.enemies : shown_.figures);
    bySide(ownTurn ? shown_.figures : shown_.enemies);
    order.insert(order.end(), shown_.stacking.begin(), shown_.stacking.end());
    const auto same = [](const Clip& one, const Clip& other) { return one.node() == other.node(); };
    if (std::ranges::equal(order, stacked_, same)) return;
    // Each clip goes in front of all those before it, so the last of the list ends up foremost.
    for (const Clip& clip : order) clip.bringToFront();
    stacked_ = std::move(order);
  }

  // What stands above the fighters, from the back.
  std::vector<Clip> stackingParts() const {
    std::vector<Clip> parts;
    for (std::string_view stem : {"effects", "eneeffects", "mybar"}) {
      // Counted down, so that where two neighbours overlap, the lower slot lies in front.
      for (int k = partySize; k >= 1; --k) parts.push_back(root.nth(stem, k));
    }
    parts.push_back(root["mesel"]);
    for (int k = partySize; k >= 1; --k) parts.push_back(root.nth("dmg", k));
    for (std::string_view stem : {"selectenebt", "selectmebt"}) {
      for (int k = 1; k <= partySize; ++k) parts.push_back(root.nth(stem, k));
    }
    // The overlays that every fight shares lie above all of this already, in the order that the root gives them.
    for (std::string_view name : {"wavesx", "autobt", "summon", "summon2", "eneui", "storyui", "wavecomplete"}) {
      parts.push_back(root[name]);
    }
    return parts;
  }

  void dressSmallCutIn() {
    const Whole unit = rec.unitx[rec.mypick];
    const Clip body = root["summon2"]["char"];
    drawFighter(rec, body, unit, chosenLook(rec, unit), rec.decor[1]);
    body["char"].stopAt("sbattlestill");
  }

  // ---- The wave loader ----

  void enebattleloop() {
    // Added as a loop, but it does its work once for each request and lowers the flag at the end.
    if (rec.getenemyinfo != yes) return;
    const std::vector<Wave>& waves = tables_.wavesOf(rec.gamemode, rec.playstage);
    // A stage without waves in the tables keeps the 3 from `setUp`.
    if (!waves.empty()) rec.maxwaves = std::ssize(waves);
    if (rec.wave >= 1 && rec.wave <= std::ssize(waves)) {
      const Wave& wave = waves.at(static_cast<std::size_t>(rec.wave - 1));
      for (int k = 1; k <= enemySlots; ++k) {
        rec.eunit[k] = wave.kinds.at(k - 1);
        rec.eneele[k] = wave.elements.at(k - 1);
      }
    }
    // Counts down so that the lowest filled slot is the last one written: with kinds 0, 2, 0, 1, 0
    // it sets 4, then 2, and 2 stays selected.
    for (int k = enemySlots; k >= 1; --k) {
      if (rec.eunit[k] > 0) rec.eneselect = k;
    }
    // Set before the enemies are fielded, because their attack and hit points are scaled by it.
    for (int k = 1; k <= enemySlots; ++k) rec.enelevel[k] = rec.storylevel;
    for (int k = 1; k <= enemySlots; ++k) fieldEnemy(k);
    // Comes after the fielding, since it measures the figures that now stand.
    fitWave();

    // A choice made while the banner played has been paid for, and starts when the fight goes on.
    if (rec.turn != Turn::ownStarts) {
      rec.turn = Turn::choosing;
      rec.useskill = Move::attack;
    }
    rec.gethit = rec.startattack = rec.finishturn = no;
    rec.getenemyinfo = no;
  }

  void fieldEnemy(int k) {
    const Clip holder = root.nth("echar", k);
    // A 0 in the slot and a kind that the table does not give are treated alike, as an empty slot
    // that counts as fallen.
    const EnemyKind* kind = rec.eunit[k] > 0 ? tables_.kind(rec.eunit[k]) : nullptr;
    if (kind == nullptr) {
      rec.enemyalive[k] = no;
      holder["char"].stopAt("still");
      holder.hide();
    } else {
      rec.eneelename[k] = elementWord(rec.eneele[k]);
      rec.enename[k] = kind->name;
      rec.basehp[k] = kind->hp;
      rec.baseatk[k] = kind->attack;
      rec.baseturn[k] = kind->turn;
      rec.eneatk[k] = atLevel(kind->attack, rec.enelevel[k]);
      rec.maxenehp[k] = rec.enehp[k] = atLevel(kind->hp, rec.enelevel[k]);
      rec.enemyturn[k] = kind->turn;
      holder.stopAt(rec.eunit[k]);
      rec.lagreducer == yes ? holder["char"].stopAt("still") : holder["char"].playFrom("still");
      rec.enemyalive[k] = yes;
      holder.show();
    }
    // Also brings back the bar and the counter that `ownHit` hid when the enemy of the last wave
    // fell here.
    for (std::string_view part : {"ebar", "turnsx", "edmg"}) holder[part].setVisible(kind != nullptr);
    if (!elementWord(rec.eneele[k]).empty()) holder["ebar"]["elex"].stopAt(rec.eneele[k]);
  }

  // A wave with no room for its figures at their own sizes stands smaller, every figure of it by the same share, so
  // that each is seen whole and apart from the others. The marks over a figure keep their size and come down with
  // its top.
  void fitWave() {
    const auto standAt = [this](double share) {
      for (int k = 1; k <= enemySlots; ++k) {
        const Clip holder = root.nth("echar", k);
        holder.setScaleX(share);
        holder.setScaleY(share);
        // Undoes the share for the marks, which lie inside the figure: at 0.8 they are scaled by
        // 1.25, and 0.8 * 1.25 gives their own size again.
        holder["marks"].setScaleX(1 / share);
        holder["marks"].setScaleY(1 / share);
      }
    };
    // Back to full size before measuring, or the bounds would carry the share of the wave before.
    standAt(1);
    std::vector<Standing> wave;
    for (int k = 1; k <= enemySlots; ++k) {
      const Clip holder = root.nth("echar", k);
      if (rec.enemyalive[k] != yes) continue;
      const Point feet = holder.position();
      Standing& standing = wave.emplace_back(Standing{feet, holder["char"].bounds(), {}});
      // The popup stands over the figure only for a moment, and is empty until then.
      for (std::string_view part : {"ebar", "turnsx", "arrowx"}) {
        standing.marks.push_back({holder[part].bounds(), feet.y + holder["marks"].position().y});
      }
    }
    const double share = crowdedShare(wave, root["enemyfield"].bounds(), leastShare);
    // A share of 1 has been set already, so only a crowded wave is scaled again.
    if (share < 1) standAt(share);
  }

  // ---- Leaving ----

  void giveUp() override {
    for (int k = 1; k <= partySize; ++k) {
      // Decides nothing by itself: with the whole team marked as fallen, `judge` finds the loss as
      // it would after any last blow.
      rec.myhpOf[k] = 0;
      rig(k).playFrom("sdeath");
      root.nth("echar", k)["char"].stopAt("still");
      root.nth("mybar", k).hide();
      rec.mealive[k] = no;
    }
  }

  bool fadesBeforeLeaving() const override { return true; }

  void goToNextStage() override {
    rec.musicplay = yes;
    fadeIn(root, Fade::slow);
    const bool easy = rec.storydifficulty == Difficulty::easy;
    if (rec.gamemode == Mode::challenge) {
      // Only easy challenges are followed by a cutscene; the others go back to the mode menu on
      // the home screen.
      if (easy) return game.jump("cutscene");
      rec.backx = Forward::modeMenu;
      return game.jump("home");
    }
    // In the easy story each fifth stage leads to a cutscene, such as 5 or 10. From the rest,
    // `nextstagego` is set for the story screen.
    if (easy && rec.playstage % 5 == 0) return game.jump("cutscene");
    rec.nextstagego = yes;
    game.jump("story");
  }

  // Several loops run to `partySize` over both sides at once, such as the clocks in
  // `startOwnAction` and the target buttons.
  static_assert(enemySlots == partySize, "the two sides stand in the same rows");
  using Slots = std::array<Clip, partySize>;
  struct HeldEnemy {
    Clip arrow, turns, bar, hpBar;
  };
  struct HeldCard {
    Clip hp, hpBar, fighterHpBar, status, turns;
    LiveText<Whole> hpText, turnsText;
    LiveText<> fallenText;
  };
  // What the step shows on every frame. The parts of a slot are found again once its frame no longer places them.
  struct Shown {
    Slots figures, enemies, bars, cards;
    std::array<HeldEnemy, enemySlots> enemyParts;
    std::array<HeldCard, partySize> cardParts;
    Clip gauge, starFill, starCount, waves;
    LiveText<Whole, Whole> waveText;
    std::vector<Clip> stacking;
  };

  const Clip& enemy(int j) const { return shown_.enemies.at(static_cast<std::size_t>(j - 1)); }

  EnemyTables tables_;
  Shown shown_;
  FightPanel enemyPanel_{"eneui"};
  std::vector<Clip> stacked_;  // in the order last raised
  std::map<Whole, Quote> quotes_;
  std::map<std::pair<Whole, Whole>, BossLine> bossLines_;
  std::vector<std::string> skillNames_;  // by skill, in the order of the table
  // These outlast a fight, as they are how `keepStageShells` knows a retry from a new stage.
  Whole stageShells_ = 0, shellsStage_ = 0, shellsDifficulty_ = 0;
};

}  // namespace

void addStoryBattle(Game& game) { game.add<StoryBattle>(); }

}  // namespace solvane
