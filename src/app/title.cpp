/*
 * Sets up the title screen and runs it through one step, `loopx`. The portrait and fade-out cues
 * only write `switchun` and `exitmap`; `loopx` reads both on its next run, turns the portrait, or
 * leaves for home. Touching the screen therefore does not jump by itself: it starts `fadeout`, and
 * the jump waits for the request.
 */
#include "app/title.h"

#include "app/overlays.h"
#include "app/roster.h"

namespace solvane {
namespace {

constexpr Whole portraitCount = 6;

class Title : public Feature {
public:
  explicit Title(Game& owner) : Feature(owner) {
    game.addScreen("main", Screen::main, [this] { setUp(); });
    game.onCue("nextTitlePortrait", [this](const Clip&) { ++rec.switchun; });
    game.onCue("titleFadedOut", [this](const Clip&) { rec.exitmap = Exit::leave; });
  }

private:
  void setUp() {
    root.addStep("loopsave", [this] {
      game.saveFile.loopsave();
      showSaveTrouble(root, game.saveFile.trouble());
    });
    game.jukebox.changeTune(menux);
    showBackdrop(root, Backdrop::day);
    fadeIn(root, Fade::medium);
    root["tutorialshow"].close();  // a reset may have cut the tutorial short

    giveFirstValues(rec, Layer::title);
    migrateSkinTones(rec);
    completeRoster(rec, game.platform.assets);

    showMusicSwitch();
    root["touchx"].onRelease([this] { touchxx(); });
    root["restoreebt"].onRelease([this] { restoreebtx(); });
    root["musicbt"].onRelease([this] { musicbtx(); });
    root.addStep("loopx", [this] { loopx(); });
  }

  void touchxx() {
    game.click();
    if (rec.firsttime == no) rec.firsttime = yes;
    root["fadeout"].playFrom("start");
  }

  void restoreebtx() {
    game.click();
    root["restorer"].open();
  }

  // Switches music and effects together.
  void musicbtx() {
    game.click();
    // Read once, before either switch, so both end up alike even if they differed: with music on
    // and effects off, both go off.
    const bool on = !game.jukebox.musicOn();
    game.jukebox.switchEffects(on);
    game.jukebox.switchMusic(on, menux);
    showMusicSwitch();
  }

  void showMusicSwitch() { root["musicbt"].stopAt(game.jukebox.musicOn() ? "on" : "off"); }

  void loopx() {
    // Once another screen is current, the step removes itself.
    if (rec.mapx != Screen::main) return root.removeStep("loopx");
    if (rec.switchun == yes) {
      // Wraps round from 1 to 6: 3 becomes 4, and 6 becomes 1.
      rec.hunit = rec.hunit % portraitCount + 1;
      rec.switchun = no;
    }
    root["homeunit"]["portrait"].stopAt(rec.hunit);
    if (rec.exitmap != Exit::leave) return;
    fadeIn(root, Fade::slow);
    // Fights read the same `exitmap`, so the request is used up before the jump.
    rec.exitmap = Exit::none;
    root.removeStep("loopx");
    game.jump("home");
  }
};

}  // namespace

void addTitle(Game& game) { game.add<Title>(); }

}  // namespace solvane
