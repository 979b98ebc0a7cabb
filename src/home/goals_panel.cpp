// The six goal tracks, a row each, with a button to claim the tier that has been reached.
#include "home/goals.h"
#include "home/panels.h"
#include "state/saturating.h"

namespace solvane {
namespace {

// The rows show the fields that acheiveloop keeps current for each track, while claims are judged
// by the tier itself. Claiming pays gems and raises the tier, and the next frames then show the
// new goal.
class GoalsPanel : public Feature {
public:
  explicit GoalsPanel(Game& owner) : Feature(owner) {
    game.onCue("openGoals", [this](const Clip& panel) { setUp(panel); });
  }

private:
  void setUp(const Clip& panel) {
    panel_ = panel;
    panel["achievebt"].onRelease([this] { rec.openachievements = yes; });
    panel["closebt"].onRelease([this] { closebtxx(); });
    for (int track = 1; track <= Track::count; ++track) {
      const Clip button = panel.nth("claimbt", track);
      button.onRelease([this, track] { claim(track); });
      // The condition is asked for again as needed, so a button follows its track's progress
      // without being set up anew.
      button.pressableWhile([this, track] { return claimable(track); });
    }
    panel.addStep("acheiveloopx", [this] { acheiveloopx(); });
    acheiveloopx();
  }

  // The panel's step.
  void acheiveloopx() {
    for (int track = 1; track <= Track::count; ++track) {
      const bool completed = trackCompleted(track, rec.achievement[track]);
      const Clip badge = panel_.nth("completed", track), button = panel_.nth("claimbt", track);
      badge.stopAt(completed ? "shown" : "hidden");
      badge.setVisible(completed);
      button["dark"].stopAt(goalReached(rec, track) ? "reached" : "short");
      button["gems"].setText(std::to_string(rec.achievegems[track]));
      panel_.nth("achievex", track).setText(rec.achievename[track]);
      // Past the last tier the goal is far off, so the share would draw a nearly empty bar; a
      // completed track gets a full one instead.
      panel_.nth("progress", track)["barx"].setScaleX(completed ? 1 : shareOfGoal(rec, track));
    }
  }

  // By the tier as it is now, which a tap earlier in the same frame may have raised.
  Goal goalNow(int track) const {
    return goalFor(track, rec.achievement[track]).value_or(Goal{rec.achievegoal[track], rec.achievegems[track]});
  }
  bool claimable(int track) const { return progressOn(rec, track) >= goalNow(track).target; }

  void claim(int track) {
    // Tested again on release. After one claim the tier is higher, so a second tap has to meet the
    // next target and cannot be paid twice for the same rung.
    if (!claimable(track)) return;
    // Taken before the tier is raised, because goalNow would then give the gems of the next rung.
    const Goal goal = goalNow(track);
    game.jukebox.play(clicksfx2);
    panel_.nth("gemgo", track).playFrom("start");
    addTo(rec.o1, goal.gems);
    addTo(rec.achievement[track], 1);
  }

  void closebtxx() {
    panel_.removeStep("acheiveloopx");
    game.click();
    // Hides the badge even if a goal is still unclaimed; acheiveloop shows it again on its next
    // run at home.
    root["sidebar"]["blink"].hide();
    rec.savegame = yes;
    panel_.close();
  }

  Clip panel_;
};

}  // namespace

void addGoalsPanel(Game& game) { game.add<GoalsPanel>(); }

void acheiveloop(Record& rec, const Clip& root) {
  if (rec.mapx != Screen::home) return;
  for (int track = 1; track <= Track::count; ++track) {
    // The goal is refreshed before it is tested, so that a tier raised by a claim is not measured
    // against its old target. This step only shows the badge; hiding it is left to the goals panel
    // and to the side bar's set-up.
    refreshGoal(rec, track);
    if (goalReached(rec, track)) root["sidebar"]["blink"].show();
  }
}

}  // namespace solvane
