// The item shop: a menu of the seven catalogue pages, and a page on which an item is chosen and bought for shells.
// A purchase is only requested from the dialog; the page's step carries it out on the next frame.
#include "app/numbers.h"
#include "app/overlays.h"
#include "gacha/catalogue.h"
#include "gacha/gacha.h"
#include "gacha/prompts.h"
#include "state/saturating.h"

namespace solvane {
namespace {

// `inshop`
namespace ShopScreen {
constexpr Whole menu = 1, page = 2;
}
// The frames of the chosen item's marker.
constexpr Whole soldMark = 1, lockedMark = 2;
constexpr Whole firstChoice = 2;

class Shop : public Feature {
public:
  explicit Shop(Game& owner) : Feature(owner), names_(owner.platform.assets) {
    game.addScreen("shop", Screen::shop, [this] { setUpMenu(); });
    game.addScreen("shop2", Screen::shop, [this] { setUpPage(); });
    game.onCue("buyDialogOpens", [this](const Clip& dialog) { buyDialogOpens(dialog); });
  }

private:
  Clip page() const { return root["shopgo"]; }
  int shopPage() const { return static_cast<int>(rec.shoppage); }

  // The shop's tune starts only when it is entered from outside, and the request stays raised, so that the screen
  // after the shop starts its own tune again.
  void setUpMenu() {
    enterMenu(root, Page::shop);
    rec.shoppage = 1;
    rec.inshop = ShopScreen::menu;
    if (rec.shopenter == ShopVisit::entering) {
      if (rec.musicplay == yes && game.jukebox.musicOn()) {
        game.jukebox.changeTune(shopmusicx);
        rec.musicplay = yes;
      }
      rec.shopenter = ShopVisit::inside;
    }
    for (int p = 1; p <= shopPages; ++p) {
      root.nth("shopbt", p).onRelease([this, p] {
        game.click();
        rec.shoppage = p;
        game.jump("shop2");
      });
    }
  }

  void setUpPage() {
    rec.inshop = ShopScreen::page;
    enterMenu(root, Page::other);
    page().stopAt(rec.shoppage);
    rec.itemselect = firstChoice;
    rec.itemname.clear();
    rec.pricex = 100;
    rec.pricexOf.fill(100);
    rec.levelreq = 1;
    rec.levelreqOf.fill(1);
    rec.buygo = no;
    root["confirmbuy"].close();
    for (int k = 1; k <= itemsPerPage; ++k) page().nth("item", k)["soldx"].hide();

    root["shopbackbt"].onRelease([this] {
      game.click();
      game.jump("shop");
    });
    page()["pricebt"].onRelease([this] { pricebtxx(); });
    page()["pricebt"].pressableWhile([this] { return sells(); });
    for (int k = 1; k <= itemsPerPage; ++k) {
      page().nth("itembt", k).onRelease([this, k] {
        game.click();
        rec.itemselect = k;
      });
    }
    root.addStep("shopploopx", [this] { shopploopx(); });
    for (int k = 1; k <= itemsPerPage; ++k) page().nth("item", k).stopAt(iconFrameOf(shopPage(), k));
  }

  bool owned(int slot) const { return rec.d[ownedFlagOf(shopPage(), slot)] == yes; }
  int chosen() const { return static_cast<int>(std::clamp<Whole>(rec.itemselect, 1, itemsPerPage)); }

  // Silent for an item that is locked or already owned.
  bool sells() const { return rec.levelnum >= rec.levelreq && !owned(chosen()); }

  void pricebtxx() {
    if (!sells()) return;
    game.click();
    if (rec.gold >= rec.pricex) return root["confirmbuy"].open();
    playNotEnough(root, Currency::shells);
  }

  void buyDialogOpens(const Clip& dialog) {
    dialog["buybt"].onRelease([this, dialog] {
      game.jukebox.play(buysfx);
      rec.buygo = yes;
      dialog.close();
    });
    game.closeOnRelease(dialog["cancelbt"], dialog);
    dialog["pricex"].setText(addComma(rec.pricex));
    dialog["coin1"].setText(addCommaOrZero(rec.gold));
    dialog["coin2"].setText(addCommaOrZero(saturatingDifference(rec.gold, rec.pricex)));
  }

  void shopploopx() {
    if (rec.mapx != Screen::shop || rec.inshop != ShopScreen::page) return;
    const Clip shelf = page();
    for (int k = 1; k <= itemsPerPage; ++k) {
      rec.pricexOf[k] = priceOf(shopPage(), k);
      rec.levelreqOf[k] = levelNeededFor(k);
      shelf.nth("item", k)["lockx"].setVisible(rec.levelnum < rec.levelreqOf[k]);
    }

    const int k = chosen();
    rec.pricex = rec.pricexOf[k];
    rec.levelreq = rec.levelreqOf[k];
    rec.itemname = names_.of(shopPage(), k);
    const Clip mark = shelf["soldx"];
    mark.setVisible(rec.levelnum < rec.levelreq || owned(k));
    mark.stopAt(rec.levelnum < rec.levelreq ? lockedMark : soldMark);
    if (rec.buygo == yes) buy(k);

    for (int slot = 1; slot <= itemsPerPage; ++slot) showItem(shelf.nth("item", slot), slot);
    shelf["pricebt"]["pricex"].setText(addComma(rec.pricex));
    shelf["itempick"].stopAt(rec.itemselect);
    shelf["itemx"].stopAt(rec.itemselect);
    shelf["namex"].setText(rec.itemname);
  }

  // Only what the dialog could have offered: an item on sale, within reach and within the purse.
  void buy(int slot) {
    rec.buygo = no;
    if (owned(slot) || rec.levelnum < rec.levelreq || rec.gold < rec.pricex) return;
    rec.d[ownedFlagOf(shopPage(), slot)] = yes;
    rec.gold -= rec.pricex;
  }

  void showItem(const Clip& item, int slot) {
    const bool sold = owned(slot);
    item["soldx"].setVisible(sold);
    item["shellx"].setVisible(!sold);
    item["pricex"].setVisible(!sold);
    item["pricexx"].setVisible(!sold);
    item["lvlx"].setValues(rec.levelreqOf[slot]);
    item["pricex"].setText(addComma(rec.pricexOf[slot]));
  }

  ItemNames names_;
};

}  // namespace

void addShop(Game& game) { game.add<Shop>(); }

}  // namespace solvane
