// The parade menu: six arenas, one for each rarity band. A tap makes the arena's next stage and opens the dialog;
// the menu's step carries out what the dialog asks for on the next frame.
#include <fmt/core.h>

#include "app/figure.h"
#include "app/numbers.h"
#include "app/overlays.h"
#include "relay/relay.h"
#include "relay/stage.h"

namespace solvane {
namespace {

constexpr Whole firstRelayBoard = 16;  // `leaderboardpick` of arena N is this + N

class ParadeMenu : public Feature {
public:
  explicit ParadeMenu(Game& owner) : Feature(owner) {
    game.addScreen("parade", Screen::parade, [this] { setUp(); });
    // Leaving during the next-stage transition calls it off. (A fight's set-up does the same.)
    game.onLeave("parade", [this] {
      root["nextarena"].stopAt("off");
      rec.nextstagego = no;
    });
    game.onCue("openRelayDialog", [this](const Clip& dialog) { fill(dialog); });
    game.onCue("openRelayGuide", [this](const Clip& panel) {
      game.closeOnRelease(panel["closebt"], panel);
      panel["guidechar"].playFrom("happy");
    });
  }

private:
  void setUp() {
    enterMenu(root, Page::other, Backdrop::sunset);
    rec.gamemode = Mode::relay;  // as the play menu has set it, on whichever road the player came
    rec.totalinbattle = 1;
    rec.gotobattle = no;  // a request left over from a fight that never started
    root["minibackbt2"].onRelease([this] {
      game.click();
      game.jump("play");
    });
    rec.backe = RankingReturn::parade;
    for (int arena = 1; arena <= arenaCount; ++arena) root.nth("locked", arena).stopAt(arena);
    rec.multiply = 1;
    rec.o = 1;
    for (int arena = 1; arena <= arenaCount; ++arena) root.nth("hs", arena).setText(std::to_string(rec.arena[arena]));
    rec.arenapick = rec.randomenemy = 1;
    rec.randomgo = no;
    countArenas(rec);
    for (int arena = 1; arena <= arenaCount; ++arena) {
      root.nth("locked", arena).setVisible(rec.unlock[arena] < 1);
      showTotals(root.nth("relaystats", arena), arena, addComma(rec.unlock[arena]));
    }
    rec.showleaders = no;
    root.addStep("relayxloop", [this] { relayxloop(); });
    root["paradeinfobt"].onRelease([this] {
      game.click();
      root["relayguide"].open();
    });
    for (int arena = 1; arena <= arenaCount; ++arena) {
      root.nth("paradebt", arena).onRelease([this, arena] { pick(arena); });
    }
    if (rec.nextstagego == yes) {
      rec.arenapick = rec.lastarena;
      rec.o = playableStage(rec.laststage);
      rec.randomgo = yes;
    }
  }

  void showTotals(const Clip& panel, Whole arena, std::string_view units) {
    panel["unitsx"].setValues(units);
    panel["lvlx"].setValues(addComma(rec.totallvl[arena]));
    panel["hpx"].setValues(addComma(rec.totalhpOf[arena]));
    panel["atkx"].setValues(addComma(rec.totalatkOf[arena]));
  }

  void pick(Whole arena) {
    game.click();
    rec.arenapick = arena;
    rec.o = playableStage(rec.arena[arena]);
    rec.randomgo = yes;
  }

  void relayxloop() {
    if (rec.mapx != Screen::parade) return;
    if (rec.randomgo == yes) {
      generateStage(rec, [this](Whole low, Whole high) { return game.roll(low, high); });
      rec.randomgo = no;
      const Clip dialog = root["relayshow"];
      // An open dialog is drawn again, so that it always shows the stage that its start button fights.
      dialog.frame() == 2 ? fill(dialog) : dialog.open();
    }
    if (rec.gotobattle == yes) {
      rec.musicplay = yes;
      game.jump("relay");
      rec.gotobattle = no;
      root.removeStep("relayxloop");
      return;
    }
    if (rec.showleaders == yes) {
      rec.leaderboardpick = firstRelayBoard + rec.arenapick;
      rec.showleaders = no;
      game.jump("ranking");
      root.removeStep("relayxloop");
    }
  }

  void fill(const Clip& dialog) {
    const Whole arena = rec.arenapick, enemy = rec.enemy[1];
    dialog["questx"].setValues(rec.arena[arena]);
    dialog["namex"].setText(rec.name[enemy]);
    dialog["hpxa"].setValues(addComma(rec.enemyhp));
    dialog["powx"].setValues(addComma(rec.enemypow[1]));
    dialog["xpx"].setValues(rec.xpp);
    dialog["coinsx"].setText(std::to_string(rec.amount));
    dialog["star"].stopAt(arena);
    dialog["totalstatsx"].setValues(arena);
    showTotals(dialog, arena, std::to_string(rec.unlock[arena]));
    dialog["elementx"].stopAt(rec.element[enemy]);
    drawfigure(rec, dialog["gachachar"], enemy, defaultLook(rec, enemy));
    dialog["cancelbt"].onRelease([dialog] { dialog.close(); });
    dialog["leaderbt"].onRelease([this] {
      game.jukebox.play(clicksfx2);
      rec.showleaders = yes;
    });
    dialog["startbt"].onRelease([this, dialog] {
      game.jukebox.play(clicksfx2);
      rec.gotobattle = yes;
      dialog.close();
    });
  }
};

}  // namespace

void addParadeMenu(Game& game) { game.add<ParadeMenu>(); }

}  // namespace solvane
