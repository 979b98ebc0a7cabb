/*
 * Drives the tutorial overlay: its buttons, the home elements it hides, and its ending. Cues
 * attach the buttons and hide or show the bars, while screens turn the pages through
 * `turnTutorialTo`. The last page and a confirmed skip both end in `finish`, which pays the
 * reward, marks the tutorial as over and asks for a save; from then on `turnTutorialTo` does
 * nothing.
 */
#include "app/tutorial.h"

#include "app/home_layer.h"
#include "state/saturating.h"

namespace solvane {
namespace {

constexpr Whole rewardShells = 1000, rewardGems = 50;

// Each run of pages has a Next button of its own.
constexpr std::string_view nextButtons[] = {"nextbt", "nextbtz", "nextbta", "nextbtq", "nextbtf", "nextbte"};

class TutorialOverlay : public Feature {
public:
  explicit TutorialOverlay(Game& owner) : Feature(owner) {
    game.onCue("tutorialBegins", [this](const Clip&) { begin(); });
    game.onCue("tutorialPage", [this](const Clip&) { attachButtons(); });
    game.onCue("tutorialShowsBars", [this](const Clip&) { showBars(true); });
    game.onCue("askToSkipTutorial", [this](const Clip& dialog) {
      dialog["claimbt"].onRelease([this] { claimbtxx(); });
      game.closeOnRelease(dialog["cancelbt"], dialog);
    });
  }

private:
  void begin() {
    attachButtons();
    showHomeElements(false);
  }

  // Runs at the beginning and again on each page cue. `nextbtee` stays out of the list because it
  // ends the tutorial instead of turning a page.
  void attachButtons() {
    overlay_["skipbt"].onRelease([this] { skipbtx(); });
    overlay_["nextbtee"].onRelease([this] { nextbtxee(); });
    for (std::string_view name : nextButtons) overlay_[name].onRelease([this] { nextbtx(); });
  }

  void skipbtx() {
    game.click();
    overlay_["skiptut"].open();
  }

  void nextbtx() {
    game.click();
    // Pages of a run must lie on consecutive frames, since Next just adds one.
    overlay_.stopAt(overlay_.frame() + 1);
  }

  // The button of the last page.
  void nextbtxee() {
    game.click();
    // Only a request: in the quest and story battles, `Fight::serveRequests` answers it by leaving
    // for home.
    rec.exitmap = Exit::tutorialOver;
    finish();
  }

  // Confirms the skip. On the gacha menu the free pull gives way to the paid ones, as it would on a new visit.
  void claimbtxx() {
    game.click();
    showHomeElements(true);
    if (rec.mapx == Screen::home) {
      root["news"].open();
      rec.opennews = yes;
    }
    if (rec.mapx == Screen::gacha && root.places("freegachabt")) {
      root["freegachabt"].hide();
      root["gachabt1"].show();
      root["gachabt2"].show();
    }
    finish();
  }

  void finish() {
    addTo(rec.gold, rewardShells);
    addTo(rec.o1, rewardGems);
    rec.tutorial = Tutorial::over;
    rec.savegame = yes;
    overlay_.stopAt("theend");
  }

  void showHomeElements(bool shown) {
    showBars(shown);
    // The home layer and `bgitems` are touched only at home; elsewhere just the two bars change.
    if (rec.mapx != Screen::home) return;
    showHomeLayer(root, shown);
    root["bgitems"].setVisible(shown);
  }

  void showBars(bool shown) {
    root["topbar"].setVisible(shown);
    root["botbar"].setVisible(shown);
  }

  const Clip overlay_ = root["tutorialshow"];
};

}  // namespace

void addTutorial(Game& game) { game.add<TutorialOverlay>(); }

void turnTutorialTo(Game& game, std::string_view page, Whole step) {
  if (game.rec.tutorial != Tutorial::running) return;
  game.root["tutorialshow"].stopAt(page);
  game.rec.tutorialx = step;
}

}  // namespace solvane
