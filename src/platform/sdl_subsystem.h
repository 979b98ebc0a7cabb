// Keeps one part of SDL running for as long as it lives.
#pragma once

#include <SDL.h>

namespace solvane {

class SdlSubsystem {
public:
  explicit SdlSubsystem(Uint32 which) : which_(which), running_(SDL_InitSubSystem(which) == 0) {}
  SdlSubsystem(const SdlSubsystem&) = delete;
  SdlSubsystem& operator=(const SdlSubsystem&) = delete;
  ~SdlSubsystem() {
    if (running_) SDL_QuitSubSystem(which_);
  }

  bool running() const { return running_; }

private:
  Uint32 which_;
  bool running_;
};

}  // namespace solvane
