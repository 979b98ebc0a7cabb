// The gacha menu: a currency tab, a banner and two pull buttons, the banner's showcase, the rates and the list of
// every unit. A pull is confirmed here and drawn on the next screen.
#include <algorithm>

#include "app/figure.h"
#include "app/overlays.h"
#include "app/roster.h"
#include "app/tutorial.h"
#include "gacha/banners.h"
#include "gacha/gacha.h"
#include "gacha/prompts.h"

namespace solvane {
namespace {

// `gacha`
namespace Tab {
// These values are also the frames of gachaon and gacharates, and the pull kinds are computed from
// them, so they have to stay 1 to 3 in the order of pullKinds.
constexpr Whole shells = 1, gems = 2, tickets = 3;
}

// A tab offers two kinds of pull (`gachapick`), side by side: the first and the one after it.
constexpr Whole firstPullOf(Whole tab) { return 2 * tab - 1; }

// Ten pages of 15 make 150 cells, and showList hides those past unitsInPlay. The page tables below
// agree with poolOf: unit 61, the first five-star, opens page 5 (4 * 15 + 1), and unit 121, the
// first six-star, opens page 9.
constexpr Whole unitsPerListPage = 15, listPages = 10;
// The first page of each rarity, for the star buttons of the list.
constexpr Whole firstPageOfRarity[] = {1, 2, 3, 4, 5, 9};
// The rarity that heads each page of the list.
constexpr Whole rarityOfListPage[] = {1, 2, 3, 4, 5, 5, 5, 5, 6, 6};

// The state lives in rec, not in the class. setUp seeds it, the tab, banner and list handlers
// change it, and gachaloop redraws the screen from it on each pass, so a handler has no need to
// redraw. A pull goes through offerPull, which notes the kind in rec.gachapick and opens the
// dialog; releasing the dialog's gachabt then leaves for the draw screen.
class GachaMenu : public Feature {
public:
  explicit GachaMenu(Game& owner) : Feature(owner), banners_(owner.platform.assets) {
    game.addScreen("gacha", Screen::gacha, [this] { setUp(); });
    game.onCue("menuConfirmOpens", [this](const Clip& dialog) { confirmOpens(dialog); });
    game.onCue("gachaRatesTickets", [this](const Clip& rates) {
      // o2 and o3 are the five-star and six-star ticket balances, as balanceOf maps them.
      rates["tickets"].setText(std::to_string(rec.o2));
      rates["ticketsz"].setText(std::to_string(rec.o3));
    });
    game.onCue("allUnitsOpen", [this](const Clip& list) { attachListButtons(list); });
  }

private:
  void setUp() {
    enterMenu(root, Page::gacha);
    game.jukebox.changeTune(menux);
    rec.shopenter = ShopVisit::outside;
    rec.addunit = 0;

    const bool tutorial = rec.tutorial == Tutorial::running;
    turnTutorialTo(game, "t5", rec.tutorialx);
    // The free pull and the two paid pulls exclude each other, so nothing can be spent from this
    // menu while the tutorial runs.
    root["freegachabt"].setVisible(tutorial);
    if (tutorial) root["freegachabt"].stopAt("shown");
    root["gachabt1"].setVisible(!tutorial);
    root["gachabt2"].setVisible(!tutorial);

    // Page 1 is only a seed: rec.rateuppage is not reset here, so the banner shown may be another
    // page. With switchpage raised below, the first pass of showBanner puts the right units in
    // place.
    const Banner& first = banners_.page(1);
    rec.rateup[1] = first.six;
    rec.rateup[2] = first.fiveA;
    rec.rateup[3] = first.fiveB;
    for (int k = 1; k <= std::ssize(equalShowcase); ++k)
      rec.equipup[k] = equalShowcase[static_cast<std::size_t>(k - 1)];
    rec.allunitsopen = no;
    rec.allunitspage = 1;
    rec.gachacat = rec.rateup[1];
    rec.backx = Forward::none;
    // turnPage wraps around at this count, so it has to be set before the arrows are used.
    rec.maxrateupages = banners_.count();
    rec.switchpage = yes;
    // The showcased unit must belong to the list in use, because gachaloop looks up its successor
    // in that list.
    if (rec.rateupgacha == BannerKind::equal) rec.gachacat = rec.equipup[1];

    attachButtons();
    root.addStep("gachaloop", [this] { gachaloop(); });
  }

  void attachButtons() {
    root["freegachabt"].onRelease([this] { freegachabtx(); });
    root["gachacoinbt"].onRelease([this] { chooseTab(Tab::shells); });
    root["gachagembt"].onRelease([this] { chooseTab(Tab::gems); });
    root["ticketsbt"].onRelease([this] { chooseTab(Tab::tickets); });
    root["rateupbt"].onRelease([this] { chooseBanner(BannerKind::rateUp, rec.rateup[1]); });
    root["equalbt"].onRelease([this] { chooseBanner(BannerKind::equal, rec.equipup[1]); });
    root["rateleftbt"].onRelease([this] { turnPage(-1); });
    root["raterightbt"].onRelease([this] { turnPage(+1); });
    // The tab and the banner kind already shown, and the page arrows of the equal banner, do nothing.
    root["gachacoinbt"].pressableWhile([this] { return rec.gacha != Tab::shells; });
    root["gachagembt"].pressableWhile([this] { return rec.gacha != Tab::gems; });
    root["ticketsbt"].pressableWhile([this] { return rec.gacha != Tab::tickets; });
    root["rateupbt"].pressableWhile([this] { return rec.rateupgacha != BannerKind::rateUp; });
    root["equalbt"].pressableWhile([this] { return rec.rateupgacha != BannerKind::equal; });
    for (const char* arrow : {"rateleftbt", "raterightbt"})
      root[arrow].pressableWhile([this] { return rec.rateupgacha == BannerKind::rateUp; });
    root["gachabt1"].onRelease([this] { pressPullButton("gachabt1"); });
    root["gachabt1"].onRelease([this] { pull(2 * rec.gacha - 1, "gachabt1"); });
    root["gachabt2"].onRelease([this] { pressPullButton("gachabt2"); });
    // On the tickets tab the two buttons are not a single and a ten pull: 2 * 3 - 1 is kind 5, one
    // five-star ticket, and 2 * 3 is kind 6, one six-star ticket.
    root["gachabt2"].onRelease([this] { pull(2 * rec.gacha, "gachabt2"); });
    root["allunitsbt"].onRelease([this] {
      game.click();
      rec.allunitsopen = yes;
    });
    root["newcatbt"].onRelease([this] {
      game.click();
      // The next pass counts this down to 0 and so moves the showcase on at once, by the same path
      // as a timer that has run out.
      rec.gachatimer = 1;
    });
  }

  void freegachabtx() {
    if (rec.tutorial != Tutorial::running) return;
    game.click();
    rec.musicplay = yes;
    // The loop is taken off before the jump, so that it does not go on drawing a menu that is
    // being left.
    root.removeStep("gachaloop");
    game.jump("tutgacha");
  }

  void chooseTab(Whole tab) {
    if (rec.gacha == tab) return;
    game.click();
    rec.gacha = tab;
  }

  // firstUnit has to come from the showcase of the kind chosen. The timer is refilled so that this
  // unit gets its full time instead of what was left of the previous one's.
  void chooseBanner(Whole kind, Whole firstUnit) {
    if (rec.rateupgacha == kind) return;
    game.click();
    rec.gachacat = firstUnit;
    rec.rateupgacha = kind;
    rec.gachatimer = rec.gachatimermax;
  }

  void turnPage(Whole by) {
    if (rec.rateupgacha != BannerKind::rateUp) return;
    game.click();
    // Stepping past either end wraps: with 4 pages, left from 1 gives 0 and then 4, and right from
    // 4 gives 5 and then 1. The units themselves change in showBanner, which switchpage tells to
    // start the showcase again.
    rec.rateuppage += by;
    if (rec.rateuppage < 1) rec.rateuppage = rec.maxrateupages;
    if (rec.rateuppage > rec.maxrateupages) rec.rateuppage = 1;
    rec.switchpage = yes;
  }

  // The button sinks under the finger, and comes up again as the pull rule acts.
  void pressPullButton(std::string_view button) {
    game.click();
    root[button].stopAt("down");
  }

  void pull(Whole kind, std::string_view button) {
    root[button].stopAt("up");
    // The result can be ignored, since a refused pull has already played its popup and left
    // rec.gachapick alone.
    offerPull(game, kind);
  }

  // The draw screen's dialog answers a cue of its own, with buttons of its own.
  void confirmOpens(const Clip& dialog) {
    // The kind is read back from the dialog's frame, so offerPull must have stopped the dialog
    // there first.
    writeConfirmTexts(rec, dialog);
    game.closeOnRelease(dialog["cancelbt"], dialog);
    dialog["gachabt"].onRelease([this] { gachabtaa(); });
  }

  // The method itself deducts nothing. The kind of pull crosses to the next screen in
  // rec.gachapick.
  void gachabtaa() {
    game.click();
    rec.musicplay = yes;
    root.removeStep("gachaloop");
    game.jump("gachaplay");
  }

  void attachListButtons(const Clip& list) {
    list["closebt"].onRelease([this] {
      game.click();
      rec.allunitsopen = no;
    });
    for (int rarity = 1; rarity <= 6; ++rarity) {
      list.nth("starbt", rarity).onRelease([this, rarity] {
        game.click();
        rec.allunitspage = firstPageOfRarity[rarity - 1];
      });
    }
    list["nextbt"].onRelease([this] {
      game.click();
      if (rec.allunitspage < listPages) ++rec.allunitspage;
    });
    list["prevbt"].onRelease([this] {
      game.click();
      if (rec.allunitspage > 1) --rec.allunitspage;
    });
  }

  // The order matters. showBanner comes before the countdown because a page switch replaces both
  // the unit and the timer, and the figure is drawn last so that it shows the unit settled on in
  // this pass. After a refill to gachatimermax, the unit changes on the pass that brings the timer
  // to 0.
  void gachaloop() {
    if (rec.mapx != Screen::gacha) return;
    root["rateupshow"].stopAt(rec.rateupgacha);
    if (rec.rateupgacha == BannerKind::rateUp) showBanner();
    showList();
    --rec.gachatimer;
    showTab();
    if (rec.gachatimer < 1) {
      rec.gachacat = rec.rateupgacha == BannerKind::rateUp
                         ? nextInShowcase(std::span(rec.rateup.begin(), rec.rateup.end()), rec.gachacat)
                         : nextInShowcase(std::span(rec.equipup.begin(), rec.equipup.end()), rec.gachacat);
      rec.gachatimer = rec.gachatimermax;
    }
    // Frames count from 1, so firstPortraitUnit itself is on frame 1.
    root["portraitx"].stopAt(rec.gachacat - firstPortraitUnit + 1);
    drawfigure(rec, root["gachachar"], rec.gachacat, defaultLook(rec, rec.gachacat));
  }

  void showBanner() {
    const Banner& banner = banners_.page(rec.rateuppage);
    // The units are copied into rec because chooseBanner's caller and the showcase rotation read
    // them from there.
    rec.rateup[1] = banner.six;
    rec.rateup[2] = banner.fiveA;
    rec.rateup[3] = banner.fiveB;
    const Clip panel = root["rateupshow"];
    panel["titlex"].setText(banner.title);
    // This runs once for each switch. Without the flag, every pass would put the showcase back on
    // the six-star unit and it would never rotate. While the equal banner is shown the flag stays
    // raised until the rate-up banner returns.
    if (rec.switchpage == yes) {
      rec.gachacat = rec.rateup[1];
      rec.gachatimer = rec.gachatimermax;
      rec.switchpage = no;
    }
    panel["ratex"].setValues(rec.rateuppage);
    panel["rateups"].stopAt(rec.rateuppage);
  }

  void showTab() {
    const Whole tab = rec.gacha;
    root["gachabt1"]["gachabt"].stopAt(firstPullOf(tab));
    root["gachabt2"]["gachabt"].stopAt(firstPullOf(tab) + 1);
    root["gachaon"].stopAt(tab);
    root["gacharates"].stopAt(tab);
  }

  void showList() {
    const Clip list = root["allunits"];
    list.stopAt(rec.allunitsopen);
    if (rec.allunitsopen != yes) return;
    // The clamp keeps the table index in range but leaves rec.allunitspage as it is. Page 9 gives
    // an addunit of 120, so its cells show units 121 to 135.
    const Whole page = std::clamp<Whole>(rec.allunitspage, 1, listPages);
    list["stars"].stopAt(rarityOfListPage[page - 1]);
    rec.addunit = unitsPerListPage * (page - 1);
    for (int k = 1; k <= unitsPerListPage; ++k) {
      const Clip cell = list.nth("unit", k);
      const Whole unit = rec.addunit + k;
      cell.setVisible(unit <= unitsInPlay);
      // A cell past the last unit is already hidden, and its number must not reach drawfigure.
      if (unit > unitsInPlay) continue;
      drawfigure(rec, cell, unit, defaultLook(rec, unit));
      cell["char"].stopAt("rest");
    }
  }

  Banners banners_;
};

}  // namespace

void addGachaMenu(Game& game) { game.add<GachaMenu>(); }

}  // namespace solvane
