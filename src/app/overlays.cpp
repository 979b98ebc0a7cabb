/*
 * Drives the clips shared between screens by sending them to frames, with the enum values serving
 * as the frame numbers. Most functions act at once on the root; addOverlays instead registers
 * handlers that run when a clip reaches its cue.
 */
#include "app/overlays.h"

namespace solvane {

void showBackdrop(const Clip& root, Backdrop backdrop) { root["bgx"].stopAt(static_cast<Whole>(backdrop)); }

void fadeIn(const Clip& root, Fade fade) { root["fademe"].playFrom(static_cast<Whole>(fade)); }

void enterMenu(const Clip& root, Page page, Backdrop backdrop) {
  root["fadex"].playFrom("start");
  root["botbar"]["pageon"].stopAt(static_cast<Whole>(page));
  showBackdrop(root, backdrop);
}

void raiseAdCover(Game& game) {
  constexpr Whole coverFrames = 120;
  // Counted in frames. The timer is set together with opening the cover, since the cover is taken
  // down elsewhere.
  game.rec.adloadtimer = coverFrames;
  game.root["adload"].open();
}

void showSaveTrouble(const Clip& root, Store::Trouble trouble) {
  // The frames of `savenotice`.
  constexpr int64_t saved = 1, diskFull = 2, cannotWrite = 3;
  // Whatever is neither of the two named troubles shows the `saved` frame, so calling this after a
  // good save clears an earlier notice.
  const int64_t frame = trouble == Store::Trouble::diskFull      ? diskFull
                        : trouble == Store::Trouble::cannotWrite ? cannotWrite
                                                                 : saved;
  root["savenotice"].stopAt(frame);
}

void addOverlays(Game& game) {
  Record& rec = game.rec;
  // The button gets its handler when the panel reaches the cue, so each such page needs no code of
  // its own.
  game.onCue("notice", [&](const Clip& panel) { game.closeOnRelease(panel["closebt"], panel); });

  // The menu beneath the transition stands aside once `mapx` is no longer its own.
  game.onCue("leaveMenu", [&](const Clip&) { rec.mapx = Screen::transit; });
  game.onCue("enterNextStage", [&](const Clip&) {
    // In modes other than quest and relay no jump follows, and `mapx` stays at transit.
    rec.mapx = Screen::transit;
    if (rec.gamemode == Mode::quest) game.jump("battle");
    if (rec.gamemode == Mode::relay) game.jump("relay");
  });
}

}  // namespace solvane
