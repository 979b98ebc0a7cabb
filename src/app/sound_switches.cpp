/*
 * Ties a panel's two buttons to the jukebox's switches and redraws both marks after each press, so
 * that they follow the record.
 */
#include "app/sound_switches.h"

namespace solvane {

void attachSoundSwitches(Game& game, const Clip& panel) {
  const auto showSwitches = [&game, panel] {
    panel["bgmb"].stopAt(game.jukebox.musicOn() ? "on" : "off");
    panel["sfxb"].stopAt(game.jukebox.effectsOn() ? "on" : "off");
  };
  panel["bgmbt"].onRelease([&game, showSwitches] {
    game.click();
    game.jukebox.switchMusic(!game.jukebox.musicOn(), tuneOfScreen(game.rec));
    showSwitches();
  });
  panel["sfxbt"].onRelease([&game, showSwitches] {
    // No click here, because switchEffects plays its own.
    game.jukebox.switchEffects(!game.jukebox.effectsOn());
    showSwitches();
  });
  showSwitches();
}

}  // namespace solvane
