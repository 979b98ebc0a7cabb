// The mini-game menu: six games on two difficulties, each with its best score and its leaderboard.
#include <array>
#include <string>

#include "app/overlays.h"
#include "fightselect/fightselect.h"
#include "fightselect/minigame_prizes.h"

namespace solvane {
namespace {

// Lets the player choose a mini-game and difficulty, and launches the game once its dialog
// confirms it. Buttons only write the choice into the record; the step `miniloop` redraws the
// buttons and best scores from it at each run and watches `gotobattle`. When that flag is set, the
// step clears it, removes itself and jumps to the screen named in `gameLabels_`.
constexpr Whole firstGameBoard = 3;  // game N's boards are 3 + 2N on easy and 4 + 2N on hard

class MinigameMenu : public Feature {
public:
  explicit MinigameMenu(Game& owner) : Feature(owner) {
    const Table& games = game.platform.assets.table("minigames");
    for (int pick = 1; pick <= minigameCount; ++pick) {
      gameLabels_[pick - 1] = games.text(games.rowOf(std::to_string(pick)), "label");
    }
    game.addScreen("minigames", Screen::minigames, [this] { setUp(); });
  }

private:
  bool hard() const { return playsHard(rec.difficulty); }

  void setUp() {
    enterMenu(root, Page::other, static_cast<Backdrop>(hard() ? 2 : 1));
    rec.totalinbattle = partySize;
    // The play menu writes its own value to this field, so it is set again on each entry here.
    rec.backe = RankingReturn::minigames;
    rec.gotobattle = no;  // a start asked for elsewhere is not this screen's
    root["guidebt"].onRelease([this] {
      game.click();
      root["miniguide"].open();
    });
    for (int game_ = 1; game_ <= minigameCount; ++game_) {
      root.nth("leadminibt", game_).onRelease([this, game_] {
        game.click();
        // Game 3 opens board 3 + 6 = 9 on easy and 10 on hard. `hard()` is asked when the button
        // is pressed, so a later change of difficulty counts.
        rec.leaderboardpick = firstGameBoard + 2 * Whole{game_} + (hard() ? 1 : 0);
        game.jump("ranking");
      });
      root.nth("gamebt", game_).onRelease([this, game_] {
        game.click();
        // Set before the dialog opens, because its title, help and prizes are chosen by
        // `gamepick`.
        rec.gamepick = game_;
        root["games"].open();
      });
    }
    root["minibackbt"].onRelease([this] {
      game.click();
      game.jump("play");
    });
    root["easybt"].onRelease([this] { chooseDifficulty(Difficulty::easy); });
    root["hardbt"].onRelease([this] { chooseDifficulty(Difficulty::hard); });
    root["easybt"].pressableWhile([this] { return rec.difficulty != Difficulty::easy; });
    root["hardbt"].pressableWhile([this] { return rec.difficulty != Difficulty::hard; });
    root["difbar"].addStep("miniloop", [this] { miniloop(); });
  }

  void chooseDifficulty(Whole difficulty) {
    if (rec.difficulty != difficulty) {
      game.click();
      rec.difficulty = difficulty;
    }
    root["bgx"].stopAt(rec.difficulty);
  }

  void miniloop() {
    if (rec.mapx != Screen::minigames) return;
    // The hard versions lie `Score::hard` places after the easy ones, both in the button's frames
    // and in `highscore`, so one offset serves for both.
    const int offset = hard() ? Score::hard : 0;
    for (int game_ = 1; game_ <= minigameCount; ++game_) {
      const Clip button = root.nth("gamebt", game_);
      button.stopAt(game_ + offset);
      button["highscore"].setText(std::to_string(rec.highscore[game_ + offset]));
    }
    root["difbar"].stopAt(hard() ? "hard" : "easy");
    if (rec.gotobattle != yes) return;
    rec.musicplay = yes;
    rec.updatemap = no;
    // Cleared before the jump so that one press of start launches one game.
    rec.gotobattle = no;
    root["difbar"].removeStep("miniloop");
    // `gamepick` counts from 1 and the array from 0; the check keeps a pick outside the range from
    // reading past the array.
    if (rec.gamepick >= 1 && rec.gamepick <= minigameCount) game.jump(gameLabels_[rec.gamepick - 1]);
  }

  std::array<std::string, minigameCount> gameLabels_;  // the screens, by `gamepick`
};

}  // namespace

void addMinigameMenu(Game& game) { game.add<MinigameMenu>(); }

}  // namespace solvane
