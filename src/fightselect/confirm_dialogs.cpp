// The three dialogs in which a pick is confirmed: a quest stage, a story stage and a mini-game. Each shows the party,
// whose squad can be changed there, and one side about the fight; its start button hands the fight to the menu.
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

constexpr std::string_view minigameTitles[] = {"Zaraz Oz",    "Volleyball",    "Diruv Uvadu",
                                               "Vuzo Vuzuvi", "Zozadodi Deru", "Vorudad Ezoraz"};

// The mini-game dialog writes the totals without separators.
enum class Totals { grouped, plain };

class ConfirmDialogs : public Feature {
public:
  explicit ConfirmDialogs(Game& owner) : Feature(owner) {
    game.onCue("openQuestConfirm", [this](const Clip& dialog) {
      open(dialog, "battleloops", Totals::grouped);
      fillQuestSide(dialog);
    });
    game.onCue("openStoryConfirm", [this](const Clip& dialog) {
      open(dialog, "battleloops", Totals::grouped);
      fillStorySide(dialog);
    });
    game.onCue("openGameConfirm", [this](const Clip& dialog) {
      open(dialog, "miniloops", Totals::plain);
      fillGameSide(dialog);
    });
  }

private:
  void open(const Clip& dialog, std::string_view step, Totals totals) {
    const Clip panel = dialog["ui"];
    drawSquad(panel, totals);
    dialog.addStep(step, [this, dialog, panel, step = std::string(step), totals] {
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
      dialog.removeStep(step);
      game.jukebox.play(clicksfx2);
      rec.gotobattle = yes;
      dialog.close();
    });
  }

  void drawSquad(const Clip& panel, Totals totals) {
    drawPartyPanel(rec, panel);
    if (totals == Totals::grouped) return;
    panel["hpx"].setText("HP:" + std::to_string(rec.totalhpa));
    panel["atkx"].setText("ATK:" + std::to_string(rec.totalatka));
  }

  void fillQuestSide(const Clip& dialog) {
    const Whole foe = rec.enemy[1];
    dialog["questx"].setText("Adventure " + std::to_string(rec.stg));
    dialog["namex"].setText(rec.name[foe]);
    dialog["hpx"].setText("HP:" + addComma(rec.enemyhp));
    dialog["powx"].setText("ATK:" + addComma(rec.enemypow[1]));
    dialog["catsx"].setText("Enemies:" + std::to_string(rec.enemytotal));
    dialog["xpx"].setText("XP: " + addComma(rec.xpp));
    dialog["coinsx"].setText(addComma(rec.amount));
    dialog["elementx"].stopAt(rec.element[foe]);
    drawfigure(rec, dialog["gachachar"], foe, defaultLook(rec, foe));
  }

  void fillStorySide(const Clip& dialog) {
    dialog["questx"].setText("Chapter " + std::to_string(rec.storychapter) + "-" + std::to_string(rec.pickchstage));
    dialog["namex"].setText(rec.storytitle);
    dialog["xpx"].setText("XP: " + addComma(rec.storyxp));
    dialog["wavesx"].setText("Waves: " + std::to_string(rec.waveshow));
    dialog["lvlx"].setText("Ene Lv." + std::to_string(rec.storylevel));
    dialog["elementx"].stopAt(rec.elementshow);
    const Whole counter = storyProgress(rec, rec.storydifficulty);
    const bool firstClear = counter == rec.playstage;
    dialog["shellx"].stopAt(firstClear ? 2 : 1);
    dialog["coinsx"].setText(firstClear ? "2" : addComma(rec.amount));
  }

  void fillGameSide(const Clip& dialog) {
    dialog["bgg"].stopAt(rec.difficulty);
    dialog["bggx"].stopAt(rec.difficulty);
    dialog["howtoplay"].stopAt(rec.gamepick);
    applyPrizeTable(rec);
    const std::string_view title =
        rec.gamepick >= 1 && rec.gamepick <= minigameCount ? minigameTitles[rec.gamepick - 1] : "";
    dialog["gamex"].setText(std::string(title) + " - " + (rec.difficulty == Difficulty::hard ? "Hard" : "Easy"));
    const Clip table = dialog["prizes"];
    for (int tier = 1; tier <= prizeTiers; ++tier) {
      table["scoresx"].nth("scorex", tier).setText(std::to_string(rec.scoreneed[tier]));
      table["prizes"].nth("prizex", tier).setText(std::to_string(rec.prize[tier]));
    }
  }
};

}  // namespace

void addConfirmDialogs(Game& game) { game.add<ConfirmDialogs>(); }

}  // namespace solvane
