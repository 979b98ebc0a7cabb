// The unit details ("collection"): one owned unit of the grid, with its numbers, its look and the popups about it.
// Taps only set flags and frames; the details step writes every text and picture again on every frame.
#include <map>

#include "app/figure.h"
#include "app/numbers.h"
#include "app/overlays.h"
#include "app/roster.h"
#include "app/step_parts.h"
#include "settings.h"
#include "state/saturating.h"
#include "units/affection.h"
#include "units/looks.h"
#include "units/squads.h"
#include "units/units.h"
#include "units/units_hub.h"

namespace solvane {
namespace {

// One past the last cell, so no real pick can land on it.
constexpr Whole noCellPicked = 16;     // the frame of `unitselx` that marks none
constexpr Whole fullSizePicture = 96;  // the frame of `easter` that has a full-size button

Whole previousTone(const Record& rec, Whole unit) { return toneBefore(rec.skintone[unit]); }
Whole nextTone(const Record& rec, Whole unit) { return toneAfter(rec.skintone[unit]); }

// What is hidden while a viewer is open, and shown again when it closes or the screen is left.
constexpr std::string_view hiddenByViewers[] = {"topbar", "botbar", "petshow", "catbox", "unitselx"};

// A tap on the grid, handled by the squad editor's code, leaves a cell in `unitpick`; the details
// step turns it into a unit in `unitchoice`, and everything else here reads that. Buttons post
// `eastereggs` and `resetgo`, which the step carries out once and clears.
class UnitDetails : public Feature {
public:
  explicit UnitDetails(Game& owner) : Feature(owner) {
    game.addScreen("collection", Screen::collection, [this] { setUp(); });
    game.onLeave("collection", [this] { showScreen(true); });
    // The tables are read once, when the feature is made. Their rows are found by the unit's
    // number written as text, not by position.
    const Table& cast = game.platform.assets.table("cast");
    for (int unit = 1; unit <= unitCount; ++unit)
      credits_[unit] = cast.text(cast.rowOf(std::to_string(unit)), "epithet");
    const Table& postcards = game.platform.assets.table("postcards");
    for (int unit = 1; unit <= unitCount; ++unit) {
      scenes_[unit] = postcards.text(postcards.rowOf(std::to_string(unit)), "scene");
    }
    const Table& skills = game.platform.assets.table("skills");
    for (std::size_t row = 0; row < skills.size(); ++row)
      skillTexts_[skills.whole(row, "skill")] = skills.text(row, "text");
  }

private:
  void setUp() {
    enterMenu(root, Page::other);
    rec.portraiton = Viewer::none;
    rec.creditsname = "";
    rec.unitchoice = 0;
    rec.resetgo = no;
    // 0 means no cell here. The 1 that the squad editor starts with would make the step choose the
    // page's first unit at once, owned or not.
    rec.unitpick = 0;
    rec.onunits = yes;
    rec.eastereggs = no;

    root["backbtb"].onRelease([this] {
      game.click();
      game.jump("units");
    });
    const Clip panel = root["petshow"];
    panel["viewbt"].onRelease([this] { viewbtxx(); });
    panel["resetbt"].onRelease([this] { resetbtx(); });
    panel["extrabt"].onRelease([this] { extrabtx(); });
    for (const char* button : {"viewbt", "resetbt", "extrabt"})
      panel[button].pressableWhile([this] { return unitShown(); });
    panel["tanleftbt"].onRelease([this] { stepLook(previousTone, &Record::skintone); });
    panel["tanrightbt"].onRelease([this] { stepLook(nextTone, &Record::skintone); });
    panel["swimsuitleftbt"].onRelease([this] { stepLook(outfitBefore, &Record::outfit); });
    panel["swimsuitrightbt"].onRelease([this] { stepLook(outfitAfter, &Record::outfit); });
    root.addStep("loopdetails", [this] { loopdetails(); });
  }

  // This checks the range only. That the unit is owned comes from the grid, where pickCell ignores
  // a cell whose unit is not.
  bool unitShown() const { return rec.unitchoice >= 1 && rec.unitchoice <= unitCount; }

  // The three buttons about the unit wait for one to be picked.
  void viewbtxx() {
    if (!unitShown()) return;
    game.click();
    root["statextra"].close();
    // Units below firstPortraitUnit share frame 2 of the figure viewer, and the step draws the
    // figure into it. From firstPortraitUnit on, each unit has its own frame in the portrait
    // viewer: the first has frame 2, the next frame 3.
    if (rec.unitchoice < firstPortraitUnit) {
      openViewer(root["chibishowz"], 2);
      rec.portraiton = Viewer::figure;
    } else {
      openViewer(root["potraitshow"], rec.unitchoice - firstPortraitUnit + 2);
      rec.portraiton = Viewer::portrait;
    }
  }

  void openViewer(const Clip& viewer, Whole frame) {
    viewer.stopAt(frame);
    viewer["scene"].stopAt(scenes_[rec.unitchoice]);
    // Only posts the wish; the details step opens the picture when it next runs.
    viewer["secretbt"].onRelease([this] {
      game.click();
      rec.eastereggs = yes;
    });
    // The clip is captured by value, because the handler runs long after the reference passed in
    // has gone. Clearing `portraiton` is what brings the hidden parts of the screen back, through
    // showViewers.
    viewer["closebt"].onRelease([this, viewer] {
      game.click();
      rec.portraiton = Viewer::none;
      viewer.close();
    });
  }

  void extrabtx() {
    if (!unitShown()) return;
    game.click();
    const Clip popup = root["statextra"];
    popup.open();
    game.closeOnRelease(popup["closebt"], popup);
  }

  void resetbtx() {
    if (!unitShown()) return;
    game.click();
    const Clip dialog = root["reseta"];
    dialog.open();
    game.closeOnRelease(dialog["closebt"], dialog);
    // The looks are not touched here: the step puts them back before it draws, so figure and
    // numbers change in the same frame.
    dialog["yesbt"].onRelease([this, dialog] {
      game.click();
      rec.resetgo = yes;
      dialog.close();
    });
  }

  // `step` gets the record and the unit and returns the new value; `look` says which family it is
  // written to. One body thus serves both pickers in both directions: tone 10 steps on to 1, and 1
  // steps back to 10.
  template <class Step>
  void stepLook(Step step, Family<Whole, 1, unitCount> Record::*look) {
    game.click();
    if (!unitShown()) return;
    (rec.*look)[rec.unitchoice] = step(rec, rec.unitchoice);
  }

  void openHiddenPicture(Whole unit) {
    const Clip picture = root["easter"];
    // Frames run one ahead of the units, so the picture with the full-size button, frame 96, is
    // that of unit 95.
    picture.stopAt(unit + 1);
    game.closeOnRelease(picture["closebt"], picture);
    if (picture.frame() == fullSizePicture) {
      picture["fullbt"].onRelease([this] {
        game.click();
        game.platform.openPage(settings::fullPicturePage);
      });
    }
  }

  void showScreen(bool shown) {
    for (std::string_view name : hiddenByViewers) parts_(root, name).setVisible(shown);
  }

  // The details step.
  void loopdetails() {
    if (rec.mapx != Screen::collection) return;
    parts_.restart();
    // Read before a new pick is taken in, so a hidden picture belongs to the unit whose viewer
    // asked for it.
    const Whole unit = rec.unitchoice;
    if (rec.eastereggs == yes) {
      openHiddenPicture(unit);
      rec.eastereggs = no;
    }
    parts_(root, "unitselx").stopAt(rec.unitpick == 0 ? noCellPicked : rec.unitpick);
    // Cell 3 of page 2 is unit 18: the page starts at 16. A change of page sets the pick to 0 at
    // the same time, or the old cell would now mean another unit. The choice itself stays, so the
    // panel goes on showing the unit while the grid marks none.
    if (rec.unitpick >= 1 && rec.unitpick <= cellsPerPage) rec.unitchoice = unitInCell(rec.unitpage, rec.unitpick);

    const Clip panel = parts_(root, "petshow");
    if (!unitShown()) {
      parts_(panel, "showneko").show();
      return;
    }
    const Whole shown = rec.unitchoice;
    parts_(panel, "showneko").hide();
    writeBand(panel, shown);
    writeSkill(panel, shown);
    // Must come before the figure and the two look numbers are written below, or they would show
    // the old look for one more frame.
    if (rec.resetgo == yes) {
      rec.outfit[shown] = rec.outfitx[shown];
      rec.skintone[shown] = rec.skintonex[shown];
      rec.resetgo = no;
    }
    showViewers(shown);
    writeXp(panel, shown);
    writeBreakdown(shown);
    parts_(panel, "namex").setText(rec.name[shown]);
    parts_(panel, "hpx").setValues(addComma(rec.hp[shown]));
    parts_(panel, "atkx").setValues(addComma(rec.atk[shown]));
    parts_(panel, "elementx").stopAt(rec.element[shown]);
    figure_.draw(rec, parts_(panel, "char"), shown, chosenLook(rec, shown));
    parts_(panel, "skinx").setValues(rec.skintone[shown]);
    parts_(panel, "swimsuitx").setValues(rec.outfit[shown]);
    writeViewerTexts(shown);
  }

  void writeBand(const Clip& panel, Whole unit) {
    const RarityBand& band = bandOf(unit);
    // The cap is kept in the record too, so `maxaffection` holds that of the unit last shown.
    rec.maxaffection = band.affectionCap;
    parts_(panel, "rarityshow").stopAt(band.rarity);
    parts_(panel, "levelx").setValues(rec.petlv[unit], band.levelCap);
    parts_(panel, "lbx").setValues(rec.c[unit], rec.maxaffection);
    parts_(panel, "bonusx").setValues(affectionPercentText(unit, rec.c[unit]));
    // The popup is written whether it is open or not, so it has the right numbers as soon as it
    // opens.
    const Clip popup = parts_(root, "statextra");
    const std::string percent = affectionPercentText(unit, rec.c[unit]);
    parts_(popup, "affbonhp").setValues(hpParts(rec, unit).affection, percent);
    parts_(popup, "affbonatk").setValues(atkParts(rec, unit).affection, percent);
  }

  void writeSkill(const Clip& panel, Whole unit) {
    const Whole skill = rec.skill[unit];
    // A skill without a row in the table gets an empty text, which the map then keeps as an entry.
    parts_(panel, "skilldesc").setText(skillTexts_[skill]);
    parts_(panel, "skillx").stopAt(skill);
  }

  void showViewers(Whole unit) {
    showScreen(rec.portraiton == Viewer::none);
    if (rec.portraiton == Viewer::figure)
      viewerFigure_.draw(rec, parts_(root, "chibishowz")["char"], unit, chosenLook(rec, unit));
  }

  void writeXp(const Clip& panel, Whole unit) {
    // With 130 in `xpOf`, 100 in `xphighOf` and 120 in `xpneedOf`, the panel shows 30 and 120, and
    // the bar gets the fraction of the two. The saturating difference keeps extreme stored values
    // from wrapping round.
    const Whole into = saturatingDifference(rec.xpOf[unit], rec.xphighOf[unit]);
    parts_(panel, "xpx").setValues(into, rec.xpneedOf[unit]);
    // The part that is scaled lies inside a clip of the same name, hence the two lookups.
    parts_(parts_(panel, "xpbar"), "xpbar").setScaleX(fractionOf(into, rec.xpneedOf[unit]));
  }

  void writeBreakdown(Whole unit) {
    const Clip popup = parts_(root, "statextra");
    // One percentage serves both stats, as it depends only on the account's levels; the amounts
    // beside it differ. The affection lines of the same popup are written by writeBand.
    const std::string percent = levelBonusPercentText(rec.levelnum, rec.o6, rec.o7);
    const StatParts hp = hpParts(rec, unit), atk = atkParts(rec, unit);
    parts_(popup, "lvlbonhp").setValues(hp.account, percent);
    parts_(popup, "lvlbonatk").setValues(atk.account, percent);
    parts_(popup, "hpx").setText(addComma(hp.levelled));
    parts_(popup, "atkx").setText(addComma(atk.levelled));
    parts_(popup, "hpx2").setText(addComma(hp.effective));
    parts_(popup, "atkx2").setText(addComma(atk.effective));
  }

  void writeViewerTexts(Whole unit) {
    rec.creditsname = credits_[unit];
    // Both viewers get the texts, though a unit opens only one of them, so this needs no check of
    // which is open.
    for (std::string_view name : {"chibishowz", "potraitshow"}) {
      const Clip viewer = parts_(root, name);
      parts_(viewer, "namex").setText(rec.name[unit]);
      parts_(viewer, "creditsx").setText(rec.creditsname);
    }
  }

  StepParts parts_;
  // The panel and the viewer each keep their own figure parts, since both figures are drawn in the
  // same frame while the figure viewer is open.
  FigureParts figure_, viewerFigure_;
  // Filled in the constructor and not changed afterwards; `scenes_` holds what a viewer's "scene"
  // clip is stopped at.
  Family<Text, 1, unitCount> credits_, scenes_;
  std::map<Whole, Text> skillTexts_;
};

}  // namespace

void addUnitDetails(Game& game) { game.add<UnitDetails>(); }

}  // namespace solvane
