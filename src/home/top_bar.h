// The step that keeps the top bar, the active party and the squad panel up to date.
#pragma once

#include "platform/clips/clip.h"
#include "state/record.h"

namespace solvane {

// Runs on every screen. It also counts the ad cover down.
void formulax(Record& rec, const Clip& root);

}  // namespace solvane
