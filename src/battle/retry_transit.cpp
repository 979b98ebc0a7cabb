// The screen shown is never entered again, so a retry passes through this one. It saves on the way.
#include "battle/battle.h"

namespace solvane {
namespace {

constexpr Whole transitFrames = 3;

// By `gamepick`.
constexpr std::string_view minigames[] = {"surf", "volleyball", "watermelon", "tube", "treasure", "counter"};

std::string_view screenOfFight(const Record& rec) {
  switch (rec.gamemode) {
    case Mode::quest: return "battle";
    case Mode::relay: return "relay";
    case Mode::story:
    case Mode::challenge: return "storybattle";
    default: return rec.gamepick >= 1 && rec.gamepick <= std::ssize(minigames) ? minigames[rec.gamepick - 1] : "home";
  }
}

}  // namespace

void addRetryTransit(Game& game) {
  game.addScreen("retrybattle", Screen::transit, [&game] {
    game.rec.savegame = yes;
    game.rec.exitmap = Exit::none;
    game.rec.aaatimer = transitFrames;
    game.root["curtain"].addStep("aaaeee", [&game] {
      if (--game.rec.aaatimer < 1) game.jump(screenOfFight(game.rec));
    });
  });
}

}  // namespace solvane
