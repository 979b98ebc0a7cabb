// The player's identity among other players.
#pragma once

#include "app/game.h"

namespace solvane {

// `setname`, wherever it is placed: the first name is free, and each later one costs gems.
void addNameDialog(Game& game);

// The leaderboard screen, "ranking": the player's results go up, and a board of the best comes down.
void addLeaderboard(Game& game);

// The chat room, "chatroom", with its channel list, typing popup, colour picker and sticker picker.
void addChatRoom(Game& game);

// The account dialogs: restore on the title, transfer and redeem in the options panel.
void addAccountDialogs(Game& game);

}  // namespace solvane
