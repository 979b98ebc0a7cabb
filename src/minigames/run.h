// The run that every mini-game is built on: the party's five units play five lives, points climb the prize tiers, and
// when the lives are spent the run pays the tier it reached. A game derives from it, and its step reads
//     if (rec.battlestart == yes) play();
//     finishFrame();
#pragma once

#include <functional>
#include <string_view>

#include "battle/fight.h"

namespace solvane {

class MinigameRun : public Fight {
public:
  using Fight::Fight;

protected:
  // The set-up that all six share: fresh lives and score, the level thresholds, the countdown and the tune, the game
  // panel, and the leader drawn on `figure`. The game then sets its decoration and first animation. A game played by
  // day and by evening shows its scenery by the difficulty.
  enum class Scenery { byDifficulty, same };
  void beginRun(const Clip& figure, Scenery scenery = Scenery::byDifficulty);

  // The game's step, which ends with the screen.
  void addRunLoop(std::function<void()> step);

  // Lives, score and tier on the game panel, the pause panel, and the result screen's and pause panel's requests.
  void finishFrame();
  void showPanel();

  void loseLife();

  // The next unit of the party takes over the figure, which keeps its animation and decoration.
  void takeOver();

  // Pays the tier of the score at this moment, once a run, and starts the end banner.
  void endRun();

  bool hard() const { return playsHard(rec.difficulty); }

  // Which of the six this screen is, whatever game the menu last picked: each screen shows its own best score.
  Whole gameNumber() const { return rec.mapx - Screen::surf + 1; }

  const Clip& figure() const { return figure_; }
  Clip rig() const { return figure_["char"]; }

  // Most games show the pause panel on every frame; one does it in its own play.
  virtual void showPause() { showPausePanel(); }

  // How the figure stands while the screen is left for a retry.
  virtual void retryPose() = 0;

  // The game's own way to lose every life at once; the run has already set `lives` to 0.
  virtual void loseAllLives() {}

private:
  void giveUp() final;
  void drawPlayer();

  Clip figure_;
};

}  // namespace solvane
