#include "app/closed_areas.h"

#include "app/overlays.h"
#include "app/tutorial.h"

namespace solvane {
namespace {

class ClosedAreas : public Feature {
public:
  explicit ClosedAreas(Game& owner) : Feature(owner) { addPlace("storybattle", Screen::storybattle); }

private:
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
