// The gacha and the item shop: the menu with its banners, the draw and its reveal, and the shop's two screens.
#pragma once

#include "app/game.h"

namespace solvane {

void addGachaMenu(Game& game);
void addGachaDraw(Game& game);
void addShop(Game& game);

}  // namespace solvane
