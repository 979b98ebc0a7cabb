// Thirteen of the player's counters, as they stood when the panel opened.
#include "app/roster.h"
#include "home/panels.h"

namespace solvane {
namespace {

constexpr int questStages = 315, storyStages = 375;

// Fills the rows in the order of the calls, so moving a call moves its number to another row.
void writeStats(const Record& rec, const Clip& panel) {
  int row = 0;
  // Both helpers share `row` by reference and raise it first, so the rows run on from `statx` 1
  // whichever helper is used.
  const auto count = [&](Whole value) { panel.nth("statx", ++row).setText(std::to_string(value)); };
  const auto countOf = [&](Whole value, int all) { panel.nth("statx", ++row).setValues(value, all); };

  for (Whole pulls : rec.totalpullsOf) count(pulls);
  count(rec.totalpulls);
  // Rows with a known maximum show both numbers, such as 12 of 375 story stages.
  countOf(rec.totalneko, unitsInPlay);
  countOf(rec.totaldecor, shopItemCount);
  countOf(rec.totalquestscompleted, questStages);
  count(rec.highscore[Score::minigameClears]);
  count(rec.paradewins);
  countOf(rec.totalstory, storyStages);
}

}  // namespace

void addStatsPanel(Game& game) {
  // Written once per opening, by the cue; no step refreshes the rows while the panel is open.
  game.onCue("openStats", [&game](const Clip& panel) {
    game.closeOnRelease(panel["closebt"], panel);
    writeStats(game.rec, panel);
  });
}

}  // namespace solvane
