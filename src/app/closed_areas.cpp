#include "app/closed_areas.h"

#include "app/overlays.h"
#include "app/tutorial.h"

namespace solvane {
namespace {

class ClosedAreas : public Feature {
public:
  explicit ClosedAreas(Game& owner) : Feature(owner) {
    game.addScreen("units", Screen::units, [this] {
      enterMainMenu(Page::units);
      turnTutorialTo(game, "t16", TutorialStep::units);
    });
    addMenu("team", Screen::team);
    addMenu("collection", Screen::collection);

    game.addScreen("gacha", Screen::gacha, [this] {
      enterMainMenu(Page::gacha);
      turnTutorialTo(game, "t5", rec.tutorialx);
    });
    game.addScreen("shop", Screen::shop, [this] { enterShop(); });
    addMenu("shop2", Screen::shop);
    addPlace("gachaplay", Screen::gachaplay);
    addPlace("gacharetry", Screen::gacharetry);
    addPlace("tutgacha", Screen::tutgacha);

    game.addScreen("play", Screen::play, [this] {
      enterMainMenu(Page::play);
      turnTutorialTo(game, "t19", TutorialStep::play);
    });
    addMenu("quest", Screen::quest);
    addMenu("minigames", Screen::minigames);
    addMenu("story", Screen::story);
    addMenu("challenge", Screen::challenge);

    addPlace("storybattle", Screen::storybattle);
    addPlace("cutscene", Screen::storybattle);

    addPlace("solvane", Screen::solvane);
    addMenu("parade", Screen::parade);
    addPlace("relay", Screen::relay);


    addMenu("ranking", Screen::ranking);
    addPlace("chatroom", Screen::chatroom);
  }

private:
  void enterMainMenu(Page page) {
    enterMenu(root, page);
    game.jukebox.changeTune(menux);
    rec.shopenter = ShopVisit::outside;
  }

  // The request stays raised, so that the screen after the shop starts its own tune again.
  void enterShop() {
    enterMenu(root, Page::shop);
    if (rec.shopenter != ShopVisit::entering) return;
    const Whole request = rec.musicplay;
    game.jukebox.changeTune(shopmusicx);
    rec.musicplay = request;
    rec.shopenter = ShopVisit::inside;
  }

  // Has the bottom bar to leave by.
  void addMenu(std::string_view label, Whole mapx) {
    game.addScreen(label, mapx, [this] { enterMenu(root, Page::other); });
  }

  // Has a tune of its own, and a button that leads home.
  void addPlace(std::string_view label, Whole mapx) {
    game.addScreen(label, mapx, [this] {
      game.jukebox.changeTune(tuneOfScreen(rec));
      root["leavebt"].onRelease([this] {
        game.click();
        rec.musicplay = yes;
        game.jump("home");
      });
    });
  }
};

}  // namespace

void addClosedAreas(Game& game) { game.add<ClosedAreas>(); }

}  // namespace solvane
