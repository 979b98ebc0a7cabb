// What the gacha menu and the draw screen's retry share: the pull confirm dialog and the not-enough popup.
#pragma once

#include "app/game.h"
#include "gacha/odds.h"

namespace solvane {

// The popup runs by itself and lets taps through.
void playNotEnough(const Clip& root, Currency currency);

// The rule of every pull button: opens the confirm dialog for that kind of pull if it can be paid for, and notes the
// kind; otherwise plays the popup and changes nothing. True if the dialog opened.
bool offerPull(Game& game, Whole gachapick);

// Writes the balance before and after into the dialog, by the kind of pull that its frame shows.
void writeConfirmTexts(const Record& rec, const Clip& dialog);

}  // namespace solvane
