// What happens when the app leaves the foreground, comes back, or loses its ad service.
#pragma once

#include "app/game.h"

namespace solvane {

void addLifecycle(Game& game);

}  // namespace solvane
