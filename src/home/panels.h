// The panels of the home screen, a file each. A panel is set up by the cue on its open frame.
#pragma once

#include "app/game.h"

namespace solvane {

void addUpgradePanel(Game& game);
void closeUpgradePanel(Record& rec, const Clip& root);
// On every home frame while the panel is open.
void writeUpgradeTexts(Record& rec, const Clip& panel);

void addGoalsPanel(Game& game);
// The goals step: keeps the six tracks current at home, and lights the side bar's badge when one can be claimed.
void acheiveloop(Record& rec, const Clip& root);

void addStatsPanel(Game& game);
void addOptionsPanel(Game& game);
void addNewsPanel(Game& game);
void addCreditsPanel(Game& game);
void addRatePrompt(Game& game);

}  // namespace solvane
