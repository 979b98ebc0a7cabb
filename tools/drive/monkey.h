// Plays at random, to shake out crashes.
#pragma once

#include <set>
#include <string>

#include "player.h"

namespace solvane::drive {

// Returns the labels of the screens that it reached. Its choices follow from `seed`, apart from the game's own dice.
std::set<std::string> monkeyAbout(Player& player, int64_t frames, uint64_t seed);

}  // namespace solvane::drive
