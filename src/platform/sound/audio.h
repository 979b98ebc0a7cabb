// Plays the library sounds: one looping tune, and any number of effects over it.
#pragma once

#include <memory>
#include <string_view>

namespace solvane {

class Assets;

// By itself it plays nothing.
class Audio {
public:
  virtual ~Audio() = default;

  // A tune takes the place of the one that plays. Volumes are from 0 to 1.
  virtual void playTune(std::string_view /*name*/, double /*volume*/) {}
  virtual void stopTune() {}

  // An effect always plays to its end.
  virtual void playEffect(std::string_view /*name*/, double /*volume*/) {}
};

// The machine's audio device, or silence if it has none.
std::unique_ptr<Audio> openAudio(const Assets& assets);

}  // namespace solvane
