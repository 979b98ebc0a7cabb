// The whole game, put together.
#pragma once

#include <memory>

#include "app/game.h"

namespace solvane {

// Returns it booted, with the opening about to play.
std::unique_ptr<Game> startGame(Platform& platform);

}  // namespace solvane
