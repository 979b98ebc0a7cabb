// Carries out the lines of a script.
#pragma once

#include <optional>
#include <vector>

#include "platform/display/offscreen.h"
#include "player.h"

namespace solvane::drive {

// Opened by the first command that draws.
using LazyScreen = std::optional<Offscreen>;

// Throws a Failure if the line does not hold, or if it made the game ask for a name that does not exist.
void runCommand(Player& player, LazyScreen& screen, const std::vector<Word>& line);

}  // namespace solvane::drive
