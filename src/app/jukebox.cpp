/*
 * Puts the player's two sound switches and the `musicplay` request between the game and the audio.
 * Screens ask tuneOfScreen which tune fits `mapx` and hand it to changeTune; effects go through
 * play.
 */
#include "app/jukebox.h"

namespace solvane {
namespace {

Tune storyBattleTune(const Record& rec) {
  if (rec.gamemode != Mode::story) return relaymusicx;
  // Stages 5, 10 and so on up to 100 are boss stages. Stage 0 also divides by 5, so the lower
  // bound is what keeps it out.
  const bool boss = rec.playstage % 5 == 0 && rec.playstage >= 5 && rec.playstage <= 100;
  return boss ? bossmusicx : gemmusicx;
}

}  // namespace

void Jukebox::play(Effect effect) {
  if (effectsOn()) audio_.playEffect(effect.library, effect.volume);
}

void Jukebox::changeTune(Tune tune) {
  // With music off the request stays raised, so a later call can still answer it.
  if (rec_.musicplay != yes || !musicOn()) return;
  audio_.playTune(tune.library, tune.volume);
  rec_.musicplay = no;
}

void Jukebox::switchMusic(bool on, Tune tune) {
  rec_.mutemusic = on ? Switch::on : Switch::off;
  on ? audio_.playTune(tune.library, 1) : audio_.stopTune();
}

void Jukebox::switchEffects(bool on) {
  rec_.mutesfx = on ? Switch::on : Switch::off;
  // The switch is written first, so the click is heard when effects come on and not when they go
  // off.
  play(clicksfx);
}

Tune tuneOfScreen(const Record& rec) {
  switch (rec.mapx) {
    case Screen::shop: return shopmusicx;
    case Screen::chatroom:
    case Screen::solvane: return solvanemusicx;
    case Screen::gachaplay: return gachamusicx;
    case Screen::battle:
    case Screen::volleyball: return battlemusicx;
    case Screen::relay: return relaymusicx;
    case Screen::surf:
    case Screen::treasure: return minimusicx1;
    case Screen::watermelon: return minimusicx2;
    case Screen::tube:
    case Screen::counter: return gemmusicx;
    case Screen::storybattle: return storyBattleTune(rec);
    default: return menux;
  }
}

}  // namespace solvane
