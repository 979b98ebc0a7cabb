// The two sound switches, and the ways into the account dialogs, the credits, the reset and the quit.
#include "app/sound_switches.h"
#include "home/panels.h"

namespace solvane {
namespace {

// What an option button does: the clip it moves and the page it moves it to. Reset and quit share
// the clip `resetdata` and differ only in the page.
struct Dialog {
  std::string_view button, clip, page;
};

constexpr Dialog dialogs[] = {{"resetbt", "resetdata", "reset"},    {"exitbt", "resetdata", "quit"},
                              {"creditsbt", "credits", "open"},     {"changenamebt", "setname", "open"},
                              {"transferbtz", "transferr", "open"}, {"redeembt", "redeemer", "open"}};

class OptionsPanel : public Feature {
public:
  explicit OptionsPanel(Game& owner) : Feature(owner) {
    game.onCue("openOptions", [this](const Clip& panel) { setUp(panel); });
    // The answers get their handlers on the page's own cue, not when the options open. The quit
    // page has buttons of its own names, `nobt2` and `yesbt2`, so the two questions never share a
    // handler.
    game.onCue("askToReset", [this](const Clip& dialog) {
      game.closeOnRelease(dialog["nobt"], dialog);
      dialog["yesbt"].onRelease([this] { yesbtz(); });
    });
    game.onCue("askToQuit", [this](const Clip& dialog) {
      game.closeOnRelease(dialog["nobt2"], dialog);
      dialog["yesbt2"].onRelease([this] { game.platform.exit(0); });
    });
  }

private:
  void setUp(const Clip& panel) {
    panel_ = panel;
    game.closeOnRelease(panel["closebt"], panel);
    attachSoundSwitches(game, panel);
    for (const Dialog& dialog : dialogs) {
      // Holding the row by reference relies on the table outliving the panel, as a constant at
      // namespace scope does.
      panel[dialog.button].onRelease([this, &dialog] {
        game.click();
        panel_[dialog.clip].stopAt(dialog.page);
      });
    }
  }

  // Confirms the reset.
  void yesbtz() {
    game.click();
    rec.musicplay = yes;
    // The save is forgotten before the jump, so that `loaddata` is entered only after the old
    // progress has been given up. No further question is asked past this point.
    game.saveFile.forget();
    game.jump("loaddata");
  }

  Clip panel_;
};

}  // namespace

void addOptionsPanel(Game& game) { game.add<OptionsPanel>(); }

}  // namespace solvane
