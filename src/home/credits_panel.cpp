// The credits: a main page, a music page and a testing page, with links to those credited.
#include "home/panels.h"
#include "settings.h"

namespace solvane {
namespace {

// The link buttons are numbered on from page to page; each page has only its own.
void attachLinks(Game& game, const Clip& panel) {
  int number = 0;
  for (std::string_view address : settings::creditLinks) game.linkOnRelease(panel.nth("linkbt", ++number), address);
}

void turnOnRelease(Game& game, const Clip& button, std::string_view page) {
  button.onRelease([&game, panel = button.parent(), page] {
    game.click();
    panel.stopAt(page);
  });
}

}  // namespace

void addCreditsPanel(Game& game) {
  game.onCue("creditLinks", [&game](const Clip& panel) { attachLinks(game, panel); });
  game.onCue("openCredits", [&game](const Clip& panel) {
    panel["closebt"].onPress([&game, panel] {
      game.click();
      panel.close();
    });
    turnOnRelease(game, panel["musicbt"], "music");
    turnOnRelease(game, panel["betabt"], "beta");
    attachLinks(game, panel);
  });
}

}  // namespace solvane
