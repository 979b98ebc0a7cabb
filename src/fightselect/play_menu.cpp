// The play menu: a button for each kind of fight, and the player's totals, each of which opens its leaderboard.
#include <string>

#include "app/numbers.h"
#include "app/overlays.h"
#include "app/squad_switch.h"
#include "app/tutorial.h"
#include "fightselect/fightselect.h"
#include "state/saturating.h"

namespace solvane {
namespace {

// Adds up the player's totals on entry, shows them on the leaderboard buttons and leads on to the
// menu of each kind of fight. The totals are worked out once in `setUp`, not in a step. The mode
// buttons come from one table, and the leaderboard buttons all go through `openBoard`.
constexpr int arenaCount = 6;
constexpr Whole storyStages = 375, questStages = 315;
// Written to `leaderboardpick`. The mini-games take boards 5 to 16 of the same numbering, so these
// must stay outside that range.
constexpr Whole storyBoard = 23, questBoard = 3, relayBoard = 4, unitLevelBoard = 24;

struct ModeButton {
  std::string_view button;
  Whole mode;
  std::string_view menu;
};
constexpr ModeButton modeButtons[] = {{"questbt", Mode::quest, "quest"},
                                      {"minibt", Mode::minigame, "minigames"},
                                      {"paradebt", Mode::relay, "parade"},
                                      {"storybt", Mode::story, "story"},
                                      {"challengebt", Mode::challenge, "challenge"}};

class PlayMenu : public Feature {
public:
  explicit PlayMenu(Game& owner) : Feature(owner) {
    game.addScreen("play", Screen::play, [this] { setUp(); });
  }

private:
  void setUp() {
    enterMenu(root, Page::play);
    rec.shopenter = ShopVisit::outside;
    rec.updatetimer = partyRedraws;
    rec.updatelevel = Recompute::once;

    // The -3 takes one off each of the three counters: 126 + 126 + 126 - 3 = 375, the full count
    // it is shown against.
    rec.totalstory = saturatingSum(rec.o14, rec.o15, rec.o16, -3);
    rec.totalquestscompleted = saturatingSum(rec.questscompleted, rec.o11, rec.o12, -3);
    // `addTo` accumulates, so without this reset a second visit would add the arenas again.
    rec.totalrelay = 0;
    // Each arena counts one less than its stored value: 3, 2 and four times 1 make 2 + 1 = 3.
    for (int arena = 1; arena <= arenaCount; ++arena) addTo(rec.totalrelay, saturatingDifference(rec.arena[arena], 1));
    root.at("sleadbt1.scorex").setValues(rec.totalstory, storyStages);
    root.at("sleadbt2.scorex").setValues(rec.totalquestscompleted, questStages);
    root.at("sleadbt4.scorex").setText(addCommaOrZero(rec.totalrelay));
    root.at("sleadbt5.scorex").setValues(addComma(rec.totalunits));

    rec.backe = RankingReturn::play;
    root["sleadbt1"].onRelease([this] {
      // This board alone waits until the tutorial is over.
      if (rec.tutorial == Tutorial::over) openBoard(storyBoard);
    });
    root["sleadbt2"].onRelease([this] { openBoard(questBoard); });
    root["sleadbt4"].onRelease([this] { openBoard(relayBoard); });
    root["sleadbt5"].onRelease([this] { openBoard(unitLevelBoard); });

    game.jukebox.changeTune(menux);
    turnTutorialTo(game, "t19", TutorialStep::play);
    for (const ModeButton& mode : modeButtons) {
      // Holding `mode` by reference is sound because `modeButtons` lives as long as the program; a
      // local table would leave the handler with a dangling reference.
      root[mode.button].onRelease([this, &mode] {
        game.click();
        rec.gamemode = mode.mode;
        game.jump(mode.menu);
      });
    }
  }

  void openBoard(Whole board) {
    game.click();
    rec.leaderboardpick = board;
    game.jump("ranking");
  }
};

}  // namespace

void addPlayMenu(Game& game) { game.add<PlayMenu>(); }

}  // namespace solvane
