// The squad editor ("team"): a slot of the active squad is chosen, then a unit of the grid is posted for it, and the
// editor's step writes it on the next frame. The grid, its handlers and its two steps serve the unit details too.
#include <array>

#include "app/overlays.h"
#include "app/party_panel.h"
#include "app/squad_switch.h"
#include "units/squads.h"
#include "units/units_hub.h"

namespace solvane {
namespace {

constexpr Whole noSlotMarked = 6;  // the frame of `selected` that marks none
constexpr Whole glintFrom = 2;     // of `quickblock`

class SquadEditor : public Feature {
public:
  explicit SquadEditor(Game& owner) : Feature(owner) {
    game.addScreen("team", Screen::team, [this] { setUp(); });
  }

private:
  void setUp() {
    enterMenu(root, Page::other);
    root["backbta"].onRelease([this] {
      game.click();
      game.jump("units");
    });

    rec.havechar.fill(no);
    rec.selectchar = 0;
    rec.select.fill(0);
    rec.unitpick = 1;
    rec.unitupdate = no;
    for (int cell = 1; cell <= cellsPerPage; ++cell) root.nth("insquad", cell).hide();

    for (int stars = 1; stars <= std::ssize(firstPageOfRarity); ++stars) {
      grid().nth("starbt", stars).onRelease([this, stars] { starbtx(stars); });
    }
    grid()["nextbt"].onRelease([this] { turnPage(pageAfter(rec.unitpage)); });
    grid()["prevbt"].onRelease([this] { turnPage(pageBefore(rec.unitpage)); });
    rec.updatetimer = partyRedraws;
    drawn_ = {};
    root.addStep("loopxf", [this] { loopxf(); });

    const Clip panel = root["ui"];
    panel["nextsquadbt"].onRelease([this] { switchSquad(game, true); });
    panel["prevsquadbt"].onRelease([this] { switchSquad(game, false); });
    root["selected"].onRelease([this] {
      game.click();
      rec.selectchar = 0;
    });
    for (int slot = 1; slot <= partySize; ++slot) panel.nth("s", slot).onRelease([this, slot] { chooseSlot(slot); });
    for (int cell = 1; cell <= cellsPerPage; ++cell) {
      grid().nth("us", cell)["btbt"].onRelease([this, cell] { pickCell(cell); });
    }
    root.addStep("selectloop", [this] { selectloop(); });
  }

  bool onGrid() const { return rec.mapx == Screen::team || rec.mapx == Screen::collection; }

  // Any change of page forgets the cell picked on the unit details; on the editor the cell is not read.
  void forgetPick() { rec.unitpick = rec.mapx == Screen::collection ? 0 : 1; }

  void starbtx(int stars) {
    game.click();
    root["quickblock"].playFrom(glintFrom);
    rec.unitpage = firstPageOfRarity[static_cast<std::size_t>(stars - 1)];
    rec.unitupdate = yes;
    forgetPick();
  }

  void turnPage(Whole page) {
    game.click();
    rec.unitpage = page;
    rec.unitupdate = yes;
    forgetPick();
  }

  void chooseSlot(int slot) {
    game.click();
    rec.selectchar = slot;
    rec.unitinfo = rec.unit[slotField(rec.squad, slot)];
    rec.updatelevel = Recompute::once;
  }

  // Only posts the pick: the step writes it on the next frame, and clicks then.
  void pickCell(int cell) {
    if (rec.havechar[cell] != yes) return;
    if (rec.selectchar >= 1 && rec.selectchar <= partySize) rec.select[slotField(rec.squad, rec.selectchar)] = cell;
    rec.unitpick = cell;
    rec.updatelevel = Recompute::once;
    rec.updatetimer = partyRedraws;
    root["quickblock"].playFrom(glintFrom);
  }

  // The grid step: draws the page shown from the record, on both screens of the grid.
  void loopxf() {
    if (!onGrid()) return;
    if (rec.mapx == Screen::team) {
      root["selected"].stopAt(rec.selectchar == 0 ? noSlotMarked : rec.selectchar);
      if (rec.unitupdate == yes) {
        root["quickblock"].playFrom(glintFrom);
        for (int cell = 1; cell <= cellsPerPage; ++cell) root.nth("insquad", cell).hide();
        rec.unitupdate = no;
      }
    }
    const Clip grid = this->grid();
    const Whole page = rec.unitpage;
    GridSource source{.grid = grid.node(), .page = page};
    for (int cell = 1; cell <= cellsPerPage; ++cell) {
      const Whole unit = unitInCell(page, cell);
      const bool owned = rec.owns(unit);
      rec.havechar[cell] = owned ? yes : no;
      source.cells[cell] = {owned, rec.skintone[unit], rec.petlv[unit], rec.element[unit]};
    }
    if (source == drawn_) return;
    drawn_ = source;

    grid["starpage"].stopAt(page);
    grid["smallnum"].setText(std::to_string(firstUnitOnPage(page)));
    grid["bignum"].setText(std::to_string(firstUnitOnPage(page) + cellsPerPage - 1));
    for (int cell = 1; cell <= cellsPerPage; ++cell) {
      const Clip shown = grid.nth("us", cell);
      const bool owned = source.cells[cell].owned;
      shown.setVisible(cell <= cellsOnPage(page));
      shown.stopAt(owned ? "owned" : "locked");
      shown.setTakesTaps(owned);
      cells_[cell].draw(rec, shown, unitInCell(page, cell));
    }
  }

  // The squad editor step: writes the posted picks, marks the squad's units on the page, and carries the way on to
  // the unit details.
  void selectloop() {
    if (onGrid()) writePicks();
    if (rec.mapx == Screen::team) markSquad();
    if (rec.goteam == yes) {
      game.jump("collection");
      rec.goteam = no;
    }
  }

  void writePicks() {
    for (int field = 1; field <= squadCount * partySize; ++field) {
      const Whole cell = rec.select[field];
      if (cell < 1 || cell > cellsPerPage) continue;
      const Whole unit = unitInCell(rec.unitpage, cell);
      if (rec.owns(unit)) rec.unit[field] = unit;
      game.click();
      rec.unitupdate = yes;
      rec.select[field] = 0;
    }
  }

  void markSquad() {
    const Whole first = firstUnitOnPage(rec.unitpage);
    for (int slot = 1; slot <= partySize; ++slot) {
      const Whole unit = rec.unit[slotField(rec.squad, slot)];
      if (unit >= first && unit < first + cellsPerPage) root.nth("insquad", unit - first + 1).show();
    }
  }

  Clip grid() const { return root["catbox"]; }

  // What the grid shows, so that it is drawn again only when this changes.
  struct CellSource {
    bool owned = false;
    Whole tone = 0, level = 0, element = 0;

    bool operator==(const CellSource&) const = default;
  };
  struct GridSource {
    Node* grid = nullptr;
    Whole page = 0;
    std::array<CellSource, cellsPerPage + 1> cells{};  // by cell, from 1

    bool operator==(const GridSource&) const = default;
  };

  std::array<UnitSlotParts, cellsPerPage + 1> cells_;  // by cell, from 1
  GridSource drawn_;
};

}  // namespace

void addSquadEditor(Game& game) { game.add<SquadEditor>(); }

}  // namespace solvane
