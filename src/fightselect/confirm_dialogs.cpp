// The three dialogs in which a pick is confirmed: a quest stage, a story stage and a mini-game. Each shows the party,
// whose squad can be changed there, and one side about the fight; its start button hands the fight to the menu.
#include <array>
#include <string>

#include "app/figure.h"
#include "app/numbers.h"
#include "app/party_panel.h"
#include "app/squad_switch.h"
#include "fightselect/fightselect.h"
#include "fightselect/minigame_prizes.h"
#include "state/progress.h"

namespace solvane {
namespace {

// The mini-game dialog writes the totals without separators.
enum class Totals { grouped, plain };

// Opens a confirm dialog on one of three cues. `open` does the part they share, drawing the squad,
// keeping it current with a step and wiring the buttons, and then a fill method writes the side
// about the fight from what the record holds at that moment. Starting doesn't launch anything
// here: it sets `gotobattle` and closes, and the step of the menu underneath acts on the flag. The
// record must therefore describe the pick before the dialog opens.
class ConfirmDialogs : public Feature {
public:
  explicit ConfirmDialogs(Game& owner) : Feature(owner) {
    const Table& games = game.platform.assets.table("minigames");
    for (int pick = 1; pick <= minigameCount; ++pick) {
      // Titles are stored from 0 while `gamepick` counts from 1, hence the - 1 here and in
      // `fillGameSide`.
      minigameTitles_[pick - 1] = games.text(games.rowOf(std::to_string(pick)), "title");
    }
    game.onCue("openQuestConfirm", [this](const Clip& dialog) {
      open(dialog, "battleloops", Totals::grouped);
      fillQuestSide(dialog);
    });
    game.onCue("openStoryConfirm", [this](const Clip& dialog) {
      open(dialog, "battleloops", Totals::grouped);
      fillStorySide(dialog);
    });
    game.onCue("openGameConfirm", [this](const Clip& dialog) {
      // The step has its own name here, and `open` passes that name on to each handler that
      // removes it.
      open(dialog, "miniloops", Totals::plain);
      fillGameSide(dialog);
    });
  }

private:
  void open(const Clip& dialog, std::string_view step, Totals totals) {
    const Clip panel = dialog["ui"];
    // Drawn once at once, so the panel is filled before the step first runs.
    drawSquad(panel, totals);
    // The handlers outlive this call, so they hold the step's name as a string of their own; a
    // captured `string_view` would depend on the caller's characters.
    dialog.addStep(step, [this, dialog, panel, step = std::string(step), totals] {
      // Once a move to the next stage is under way the step takes itself off, and the squad is no
      // longer redrawn.
      if (rec.nextstagego != no) return dialog.removeStep(step);
      drawSquad(panel, totals);
    });
    panel["nextsquadbt"].onRelease([this] { switchSquad(game, true); });
    panel["prevsquadbt"].onRelease([this] { switchSquad(game, false); });
    dialog["cancelbt"].onRelease([dialog, step = std::string(step)] {
      dialog.removeStep(step);
      dialog.close();
    });
    dialog["startbt"].onRelease([this, dialog, step = std::string(step)] {
      // The step goes before the dialog closes, so it doesn't go on drawing into a closed panel.
      dialog.removeStep(step);
      game.jukebox.play(clicksfx2);
      // `questloop` and `miniloop` look for this flag, clear it and jump to the fight.
      rec.gotobattle = yes;
      dialog.close();
    });
  }

  void drawSquad(const Clip& panel, Totals totals) {
    drawPartyPanel(rec, panel);
    if (totals == Totals::grouped) return;
    // Has to follow `drawPartyPanel`, so that the plain numbers are the last ones written.
    panel["hpx"].setValues(rec.totalhpa);
    panel["atkx"].setValues(rec.totalatka);
  }

  void fillQuestSide(const Clip& dialog) {
    // Only the first enemy gives the name, element and figure. `questloop` looks the stage up
    // before it opens the dialog, so these fields belong to the pick.
    const Whole foe = rec.enemy[1];
    dialog["questx"].setValues(rec.stg);
    dialog["namex"].setText(rec.name[foe]);
    dialog["hpx"].setValues(addComma(rec.enemyhp));
    dialog["powx"].setValues(addComma(rec.enemypow[1]));
    dialog["catsx"].setValues(rec.enemytotal);
    dialog["xpx"].setValues(addComma(rec.xpp));
    dialog["coinsx"].setText(addComma(rec.amount));
    dialog["elementx"].stopAt(rec.element[foe]);
    drawfigure(rec, dialog["gachachar"], foe, defaultLook(rec, foe));
  }

  void fillStorySide(const Clip& dialog) {
    dialog["questx"].setValues(rec.storychapter, rec.pickchstage);
    dialog["namex"].setText(rec.storytitle);
    dialog["xpx"].setValues(addComma(rec.storyxp));
    dialog["wavesx"].setValues(rec.waveshow);
    dialog["lvlx"].setValues(rec.storylevel);
    dialog["elementx"].stopAt(rec.elementshow);
    const Whole counter = storyProgress(rec, rec.storydifficulty);
    // The pick is a first clear only when the progress counter stands exactly on it. With the
    // counter at 12, stage 12 shows gems and `firstClearGems`, while stage 7 shows shells and
    // `amount`.
    const bool firstClear = counter == rec.playstage;
    dialog["shellx"].stopAt(firstClear ? "gem" : "shell");
    dialog["coinsx"].setText(addComma(firstClear ? firstClearGems : rec.amount));
  }

  void fillGameSide(const Clip& dialog) {
    const bool hard = playsHard(rec.difficulty);
    dialog["bgg"].stopAt(hard ? "hard" : "easy");
    dialog["bggx"].stopAt(hard ? "hard" : "easy");
    dialog["howtoplay"].stopAt(rec.gamepick);
    // Fills `scoreneed` and `prize` for the loop below, so it must come first. For game 5 on hard
    // with `premium` 2, tier 1 asks for 12 and pays 40 * 2 = 80, and tier 5 asks for 60 and pays
    // 3.
    applyPrizeTable(rec);
    // A pick outside 1 to `minigameCount` gets an empty title. The view points into the member
    // array, so no string is copied.
    const std::string_view title =
        rec.gamepick >= 1 && rec.gamepick <= minigameCount ? std::string_view(minigameTitles_[rec.gamepick - 1]) : "";
    dialog["gamex"].setForm(hard ? hardForm : easyForm, title);
    const Clip table = dialog["prizes"];
    for (int tier = 1; tier <= prizeTiers; ++tier) {
      table["scoresx"].nth("scorex", tier).setText(std::to_string(rec.scoreneed[tier]));
      table["prizes"].nth("prizex", tier).setText(std::to_string(rec.prize[tier]));
    }
  }

  // The forms of the mini-game dialog's heading.
  static constexpr int easyForm = 1, hardForm = 2;

  std::array<std::string, minigameCount> minigameTitles_;
};

}  // namespace

void addConfirmDialogs(Game& game) { game.add<ConfirmDialogs>(); }

}  // namespace solvane
