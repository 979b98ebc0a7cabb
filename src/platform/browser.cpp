#include "platform/browser.h"

#include <SDL.h>
#include <fmt/core.h>

namespace solvane {

void SystemBrowser::open(const std::string& url) {
  if (SDL_OpenURL(url.c_str()) != 0) fmt::print(stderr, "solvane: cannot open {}: {}\n", url, SDL_GetError());
}

}  // namespace solvane
