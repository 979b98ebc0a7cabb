/*
 * Brings the game from launch to its first menu. The boot function fills the record, looks up each
 * listed sound, routes stage sounds through the jukebox, starts the ads and adds Opening.
 * Opening's step then waits for the cue that ends the animation and jumps to "loaddata", whose
 * set-up loads the save and moves on to "main".
 */
#include "app/boot.h"

#include "app/roster.h"
#include "settings.h"

namespace solvane {
namespace {

class Opening : public Feature {
public:
  explicit Opening(Game& owner) : Feature(owner) {
    game.onCue("openingOver", [this](const Clip&) { rec.godo = yes; });
    root["opening"].onRelease([this] { openingx(); });
    root.addStep("openna", [this] { openna(); });
  }

private:
  void openingx() {
    rec.musicplay = yes;
    root["opening"].stopAt("end");
  }

  // Waits for the end of the opening.
  void openna() {
    // The cue handler does no more than raise `godo`; the jump is made here, on a later run of the
    // step.
    if (rec.godo != yes) return;
    rec.musicplay = yes;
    game.jump("loaddata");
    rec.godo = no;
    root.removeStep("openna");
  }
};

// The tap ripple.
void tappinz(Game& game) {
  const Clip ripple = game.root["gocir"];
  ripple.playFrom("start");
  ripple.moveTo(game.platform.stage.pointer());
}

void startAds(Game& game) {
  AdService& ads = game.platform.ads();
  if (!ads.supported()) return;
  // Raised before initialise, so that a failure reported during that call can lower it and stay
  // the last word.
  game.rec.app = yes;
  ads.initialise(settings::bannerUnit);
}

// Asking for a sound that is missing throws: better at the start than in the middle of a fight.
void checkSounds(const Assets& assets) {
  for (const Tune& tune : allTunes) assets.soundFile(tune.library);
  for (const Effect& effect : allEffects) assets.soundFile(effect.library);
}

}  // namespace

void boot(Game& game) {
  giveFirstValues(game.rec, Layer::boot);
  giveFirstValues(game.rec, Layer::title);
  writeRosterTraits(game.rec, game.platform.assets);
  checkSounds(game.platform.assets);
  // A stage sound arrives as a bare library name, so it plays at Effect's default volume of 1, and
  // still obeys the effects switch.
  game.platform.stage.onSound([&game](std::string_view library) { game.jukebox.play({library}); });
  startAds(game);
  game.add<Opening>();
}

void addLoadScreen(Game& game) {
  game.addScreen("loaddata", Screen::loaddata, [&game] {
    game.root.onPress([&game] { tappinz(game); });
    game.jukebox.stopTune();
    game.saveFile.load(game.platform.random);
    // Asked from inside a set-up, so "main" is entered after this function returns, with the save
    // already loaded.
    game.jump("main");
  });
}

}  // namespace solvane
