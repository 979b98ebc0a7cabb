// The clips that all screens share: the backdrop, the fades, the bottom bar's marker, the next-stage transition and
// the notice of a save that failed.
#pragma once

#include "app/game.h"

namespace solvane {

// The frames of `bgx`; the fights and their menus use them for the three difficulties.
enum class Backdrop { day = 1, sunset, night };
void showBackdrop(const Clip& root, Backdrop backdrop);

// The frames from which `fademe` can be played.
enum class Fade { slow = 2, medium, quick };
void fadeIn(const Clip& root, Fade fade);

// The frames of the bottom bar's `pageon`.
enum class Page { home = 1, units, gacha, play, shop, other };

// What every screen with the two bars does first: fades in over the backdrop, and marks its page.
void enterMenu(const Clip& root, Page page, Backdrop backdrop = Backdrop::day);

// Hides the screen while an ad loads and plays; the top bar's step takes the cover down.
void raiseAdCover(Game& game);

// Keeps the player told, on every screen, while the game cannot be saved.
void showSaveTrouble(const Clip& root, Store::Trouble trouble);

// Answers the cues of the next-stage transition, and `notice`: that of a page with nothing on it but a `closebt`.
void addOverlays(Game& game);

}  // namespace solvane
