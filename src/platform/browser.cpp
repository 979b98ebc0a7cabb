/*
 * Opens pages through SDL; a failure only goes to complain, with SDL's reason.
 */
#include "platform/browser.h"

#include <SDL.h>

#include "platform/complain.h"

namespace solvane {

void SystemBrowser::open(const std::string& url) {
  if (SDL_OpenURL(url.c_str()) != 0) complain("cannot open {}: {}", url, SDL_GetError());
}

}  // namespace solvane
