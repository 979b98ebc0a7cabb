// Plays tunes and effects by the player's two switches and the tune-change request.
#pragma once

#include "app/sounds.h"
#include "platform/sound/audio.h"
#include "state/record.h"

namespace solvane {

class Jukebox {
public:
  Jukebox(Record& rec, Audio& audio) : rec_(rec), audio_(audio) {}

  // Only while effects are on.
  void play(Effect effect);

  // What a screen with a tune of its own does: if a change was asked for (`musicplay`) and music is on, starts the
  // tune and lowers the request.
  void changeTune(Tune tune);
  void stopTune() { audio_.stopTune(); }

  // Music that comes back on starts `tune` at full volume; effects that come back on are confirmed with a click.
  void switchMusic(bool on, Tune tune);
  void switchEffects(bool on);
  bool musicOn() const { return rec_.mutemusic == Switch::on; }
  bool effectsOn() const { return rec_.mutesfx == Switch::on; }

private:
  Record& rec_;
  Audio& audio_;
};

// The tune that belongs to the screen shown.
Tune tuneOfScreen(const Record& rec);

}  // namespace solvane
