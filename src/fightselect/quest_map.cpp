// The quest map: a world of fifteen stages at a time, on three difficulties. A stage opens when the one before it is
// cleared; a pick is looked up on the next frame and shown in the confirm dialog.
#include <string>

#include "app/figure.h"
#include "app/overlays.h"
#include "app/squad_switch.h"
#include "app/tutorial.h"
#include "fightselect/fightselect.h"
#include "fightselect/quest_stages.h"

namespace solvane {
namespace {

// Shows one world of stages for the chosen difficulty and takes a pick through to the battle.
// Buttons mostly set flags in the record, and the step `questloop` works through them in a fixed
// order: look up a pick and open its dialog, redraw the map, start a confirmed fight, or pick the
// stage after a win. A pick by hand and the automatic next stage share the same lookup, since both
// only set `pickstage` and `battleinfo`. Stage numbers run on through the worlds, while buttons
// count from 1 in each.
class QuestMap : public Feature {
public:
  explicit QuestMap(Game& owner) : Feature(owner), stages_(game.platform.assets.table("quest_stages")) {
    game.addScreen("quest", Screen::quest, [this] { setUp(); });
    // Leaving during the next-stage transition calls it off. (A fight's set-up does the same.)
    game.onLeave("quest", [this] {
      root["nextarena"].stopAt("off");
      rec.nextstagego = no;
    });
    game.onCue("openQuestGuide", [this](const Clip& guide) {
      guide["guidechar"]["head"].stopAt("talking");
      game.closeOnRelease(guide["closebt"], guide);
    });
  }

private:
  void setUp() {
    enterMenu(root, Page::other);
    rec.gamemode = Mode::quest;
    rec.totalinbattle = partySize;
    rec.world = worldOfProgress(questProgress(rec, rec.questdifficulty));
    resetStageRecord();
    // Drops a start left over from elsewhere, which the first run of `questloop` would otherwise
    // act on.
    rec.gotobattle = no;
    rec.updatetimer = partyRedraws;
    // Comes after the world was set from progress, so that the tutorial's easy first world wins.
    if (rec.tutorial == Tutorial::running) {
      rec.questdifficulty = Difficulty::easy;
      rec.world = 1;
    }
    turnTutorialTo(game, "t20", TutorialStep::quest);

    const Clip diffs = root["diffs"];
    for (Whole difficulty = 1; difficulty <= difficultyCount; ++difficulty) {
      const Clip button = diffs[difficultyButtons[difficulty - 1]];
      button.onRelease([this, difficulty] { chooseDifficulty(difficulty); });
      button.pressableWhile([this, difficulty] { return rec.questdifficulty != difficulty; });
    }
    root["mapbackbt"].onRelease([this] {
      game.click();
      game.jump("play");
    });
    root["guidebt2"].onRelease([this] {
      game.click();
      root["adventureguide"].open();
    });
    root["mapnextbt"].onRelease([this] { turnWorld(+1); });
    root["mapprevbt"].onRelease([this] { turnWorld(-1); });
    // The same test guards `turnWorld`, so the button's state and its effect can't disagree.
    root["mapnextbt"].pressableWhile([this] { return canTurnWorld(+1); });
    root["mapprevbt"].pressableWhile([this] { return canTurnWorld(-1); });
    for (int button = 1; button <= stagesPerWorld; ++button) {
      root["shapes"].nth("stg", button)["catbt"].onRelease([this, button] { pickStage(button); });
    }
    rec.updatemap = yes;
    root["shapes"].addStep("questloop", [this] { questloop(); });
  }

  static constexpr std::string_view difficultyButtons[] = {"easybt", "hardbt", "lunaticbt"};

  // Placeholders, until a stage is looked up.
  void resetStageRecord() {
    rec.pickstage = rec.stg = 1;
    rec.battleinfo = no;
    rec.enemy[1] = 1;
    rec.enemy[2] = rec.enemy[3] = 0;
    rec.amount = rec.enemytotal = rec.enemyhp = rec.enemyhp2 = rec.enemyhp3 = rec.xpp = 1;
    rec.enemypow.fill(1);
  }

  void chooseDifficulty(Whole difficulty) {
    if (rec.questdifficulty == difficulty) return;
    game.click();
    rec.questdifficulty = difficulty;
    rec.world = worldOfProgress(questProgress(rec, difficulty));
  }

  // Worlds don't wrap: from world 1 a step of -1 gives 0 and is refused.
  bool canTurnWorld(Whole by) const { return rec.world + by >= 1 && rec.world + by <= worldCount; }

  void turnWorld(Whole by) {
    if (!canTurnWorld(by)) return;
    game.click();
    rec.world += by;
    rec.updatemap = yes;
  }

  void pickStage(int button) {
    game.click();
    if (button == 1 && rec.tutorial == Tutorial::running) root["tutorialshow"].stopAt("pp");
    rec.pickstage = button;
    // Only asks for the lookup; the next run of `questloop` does it and opens the dialog.
    rec.battleinfo = yes;
  }

  void questloop() {
    if (rec.mapx != Screen::quest) return;
    root["diffs"].stopAt(rec.questdifficulty);
    root["bgx"].stopAt(rec.questdifficulty);
    for (std::string_view hour : {"light", "glaze"}) root["shapes"][hour].stopAt(rec.questdifficulty);
    if (rec.battleinfo == yes) {
      // Must come before the dialog opens, because the dialog fills its quest side from the fields
      // looked up here.
      stages_.lookUp(rec);
      root["confirmbattle"].open();
      // Cleared so that one pick opens the dialog once.
      rec.battleinfo = no;
    }
    // `redraw` leaves the flag set, so the map is drawn again at each run until `startFight`
    // clears it. That is how a change of difficulty or the world of the next stage reaches the
    // screen, as neither sets the flag itself.
    if (rec.updatemap == yes) redraw();
    // Returns at once, so a run that starts a fight doesn't also pick a next stage.
    if (rec.gotobattle == yes) return startFight();
    if (rec.nextstagego == yes) pickNextStage();
  }

  void redraw() {
    const Clip map = root["shapes"];
    map.stopAt(rec.world);
    root["mapinfo"]["worldx"].setText(std::to_string(rec.world));
    const Whole counter = questProgress(rec, rec.questdifficulty);
    for (int button = 1; button <= stagesPerWorld; ++button) {
      const Clip stage = map.nth("stg", button);
      // With fifteen stages to a world, button 4 of world 3 is stage 15 * 2 + 4 = 34.
      const Whole number = stagesPerWorld * (rec.world - 1) + button;
      const Whole unit = stageUnit(number);
      // The counter names the furthest open stage: at 34, stages 1 to 34 are open, 35 is locked,
      // and only 34 carries the `newcat` mark below.
      const bool open = counter >= number;
      drawhead(stage, headFrameOf(unit), rec.skintonex[unit]);
      stage["locke"].stopAt(open ? "open" : "locked");
      stage["catbt"].setVisible(open);
      stage["newcat"].setVisible(counter == number);
      stage.stopAt(number);
    }
  }

  void startFight() {
    rec.musicplay = yes;
    rec.updatemap = no;
    rec.gotobattle = no;
    // Taken off before the jump, so the loop doesn't run on after the screen is left; `setUp` adds
    // it again.
    root["shapes"].removeStep("questloop");
    game.jump("battle");
  }

  // The stage after the one just won; the lookup on the next frame shows it, and the transition starts it.
  void pickNextStage() {
    // Worked out from `currentstage` rather than from the last pick, so repeating it while
    // `nextstagego` stays yes gives the same stage and doesn't run ahead.
    const Whole next = stageAfter(rec.currentstage);
    // Splits the stage number into world and button. Stage 31 gives world 30 / 15 + 1 = 3 and
    // button 31 - 30 = 1; stage 30 gives world 29 / 15 + 1 = 2 and button 15. Without the - 1,
    // stage 30 would land in world 3 as button 0.
    rec.world = (next - 1) / stagesPerWorld + 1;
    rec.pickstage = next - stagesPerWorld * (rec.world - 1);
    rec.battleinfo = yes;
  }

  // Built once from the `quest_stages` table and never changed; `lookUp` writes its results into
  // the record.
  const QuestStages stages_;
};

}  // namespace

void addQuestMap(Game& game) { game.add<QuestMap>(); }

}  // namespace solvane
