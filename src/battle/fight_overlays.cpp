// The countdown, the pause panel and the end banner. They only raise requests, which the fight's step carries out.
#include "app/sound_switches.h"
#include "battle/battle.h"
#include "battle/lag_reducer.h"

namespace solvane {
namespace {

// Each cue or button here ends in a field of `rec` or in a clip. `battlestart` lets the fight run,
// `optionsbat` says whether the pause panel is open, and `giveup` carries a retry or a surrender
// to `Fight::serveRequests`.
class FightOverlays : public Feature {
public:
  explicit FightOverlays(Game& owner) : Feature(owner) {
    game.onCue("countdownOver", [this](const Clip&) { rec.battlestart = yes; });
    game.onCue("pausePanelClosed", [this](const Clip&) { rec.optionsbat = no; });
    game.onCue("openPausePanel", [this](const Clip& panel) { setUpPanel(panel); });
    game.onCue("askToGiveUp", [this](const Clip& dialog) {
      game.closeOnRelease(dialog["closebt"], dialog);
      dialog["giveupbt"].onRelease([this] { giveupbtxx(); });
    });
    game.onCue("announceOutcome", [this](const Clip& banner) { announce(banner["winani"]); });
    game.onCue("adMoment", [this](const Clip&) {
      rec.gameover = yes;
      // No ad moment is raised before the tutorial is over. The flag lasts until the fight's loop
      // next runs and clears it.
      if (rec.tutorialOver()) rec.adon = yes;
    });
    game.onCue("showResult", [this](const Clip&) { showResult(); });
  }

private:
  void setUpPanel(const Clip& panel) {
    panel["lagreduce"].setVisible(hasLagReducer());
    panel["lagreduce"].stopAt(rec.lagreducer);
    panel["eleshow"].setVisible(rec.gamemode != Mode::minigame);
    attachSoundSwitches(game, panel);
    game.closeOnRelease(panel["closebt"], panel);
    panel["retrybt"].onRelease([this] { rec.giveup = GiveUp::retry; });
    game.closeOnRelease(panel["retrybt"], panel);
    // Opens the question only; the request itself is raised once the player confirms.
    panel["giveupbt"].onRelease([this, panel] {
      game.click();
      panel["giveupxx"].open();
    });
    panel["lagreduce"].onRelease([this, panel] { lagreducex(panel["lagreduce"]); });
  }

  // Relies on the order of the modes: story and those numbered after it have the switch.
  bool hasLagReducer() const { return rec.gamemode >= Mode::story; }

  void lagreducex(const Clip& button) {
    game.click();
    rec.lagreducer = rec.lagreducer == yes ? no : yes;
    button.stopAt(rec.lagreducer);
    // Only the story battle is changed at once. In other modes the choice is just stored in `rec`.
    if (rec.mapx == Screen::storybattle) applyLagReducer(rec, root["storyui"]);
  }

  // Confirms the give-up.
  void giveupbtxx() {
    game.click();
    // With the panel marked closed, the fight's next call of `showPausePanel` takes it away.
    rec.optionsbat = no;
    rec.giveup = GiveUp::asked;
  }

  void announce(const Clip& picture) {
    root["optionsbattle"].close();
    // Cleared along with the panel, or a step that still calls `showPausePanel` would open it
    // again.
    rec.optionsbat = no;
    // Mini-games show neither victory nor defeat, and return before the sound.
    if (rec.gamemode == Mode::minigame) return picture.stopAt("finish");
    // `winner` must be set by now; `Fight::decide` writes it before it starts the banner.
    game.jukebox.play(rec.winner == yes ? victorysfx : defeatsfx);
    picture.stopAt(rec.winner == yes ? "victory" : "defeat");
  }

  void showResult() {
    root["victoryscreen"].open();
    // The tutorial's page for the result is shown over it only while the tutorial runs.
    if (rec.tutorial != Tutorial::running) return;
    root["tutorialshow"].show();
    root["tutorialshow"].stopAt("t22");
  }
};

}  // namespace

void addFightOverlays(Game& game) { game.add<FightOverlays>(); }

}  // namespace solvane
