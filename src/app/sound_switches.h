// The music and effects switches, as the options and a fight's pause panel both have them.
#pragma once

#include "app/game.h"

namespace solvane {

// For a panel that includes `sound_switches`, each time it opens.
void attachSoundSwitches(Game& game, const Clip& panel);

}  // namespace solvane
