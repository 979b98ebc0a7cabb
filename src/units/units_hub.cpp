#include "units/units_hub.h"

#include "app/overlays.h"
#include "app/party_panel.h"
#include "app/squad_switch.h"
#include "app/tutorial.h"
#include "state/saturating.h"
#include "state/save.h"
#include "units/squads.h"

namespace solvane {
namespace {

class UnitsHub : public Feature {
public:
  explicit UnitsHub(Game& owner) : Feature(owner) {
    game.addScreen("units", Screen::units, [this] { setUp(); });
  }

private:
  void setUp() {
    enterMenu(root, Page::units);
    rec.updatetimer = partyRedraws;
    rec.updatelevel = Recompute::once;
    game.jukebox.changeTune(menux);
    turnTutorialTo(game, "t16", TutorialStep::units);
    rec.goteam = no;
    rec.shopenter = ShopVisit::outside;
    // The unit details may have changed a look; the save writer holds the request while the tutorial runs.
    if (rec.onunits == yes) requestLookSave(rec);
    rec.onunits = no;

    // Here the squad is only shown: its slots are chosen on the squad editor.
    const Clip panel = root["ui"];
    for (int slot = 1; slot <= partySize; ++slot) panel.nth("s", slot).setTakesTaps(false);
    panel["nextsquadbt"].onRelease([this] { switchSquad(game, true); });
    panel["prevsquadbt"].onRelease([this] { switchSquad(game, false); });
    pressable(root["nekoteamsbt"], no);
    pressable(root["nekocolbt"], yes);
    drawSquad(panel);
  }

  // The squad as the party copy is about to make it, so that the screen's first frame shows it; the copy draws the
  // same panel again from the next frame on.
  void drawSquad(const Clip& panel) {
    Whole hp = 0, atk = 0;
    for (int slot = 1; slot <= partySize; ++slot) {
      const Whole unit = rec.unit[slotField(rec.squad, slot)];
      drawUnitSlot(rec, panel.nth("s", slot), unit);
      addTo(hp, rec.hp[unit]);
      addTo(atk, rec.atk[unit]);
    }
    drawPartyTotals(rec, panel, hp, atk);
  }

  // Down while pressed; a release over it leads to the squad editor, and `goteam` says whether on from there.
  void pressable(const Clip& button, Whole passThrough) {
    button.onPress([this, button] {
      game.click();
      button.stopAt("down");
    });
    button.onCancel([button] { button.stopAt("up"); });
    button.onRelease([this, button, passThrough] {
      button.stopAt("up");
      rec.goteam = passThrough;
      game.jump("team");
    });
  }
};

}  // namespace

void addUnitsHub(Game& game) { game.add<UnitsHub>(); }

}  // namespace solvane
