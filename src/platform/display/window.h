// The game's window on the desktop, and the loop that runs a Platform in it.
#pragma once

#include <memory>

namespace solvane {

class Platform;

class Window {
public:
  // Throws if there is no display to open it on.
  explicit Window(bool fullscreen);
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  ~Window();

  // Returns the exit code, once the game asks to end or the window is closed.
  int run(Platform& platform);

private:
  class Desktop;
  std::unique_ptr<Desktop> desktop_;
};

}  // namespace solvane
