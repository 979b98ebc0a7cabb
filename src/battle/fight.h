// The base of every fight and mini-game: how one begins, is decided and is left.
#pragma once

#include <functional>
#include <string_view>

#include "app/game.h"
#include "battle/held.h"

namespace solvane {

class Fight : public Feature {
public:
  using Feature::Feature;
  virtual ~Fight() = default;

protected:
  // For the set-up, once the team is in `unitx`: clears the last fight's flags (all but `winner`), takes the level
  // thresholds, starts the countdown and the screen's tune, and attaches the pause button.
  void begin(const Clip& pausebt);

  // A step that ends with the screen. It also lets the end banner's ad moment pass.
  void addLoop(std::string_view name, std::function<void()> step);

  void showPausePanel();

  // Sets `winner` and `gameover`, and starts the end banner. Pay first: see rewards.h.
  void decide(bool won);

  // The last thing in a step: carries out `exitmap` and `giveup`.
  void serveRequests();

  // Makes the own side lose, on the step's next run.
  virtual void giveUp() = 0;

  // Leaves for the stage after a win; the tune plays on unless it asks for a change.
  virtual void goToNextStage() {}

  // One way to do that: through the mode's menu, which picks the stage behind the next-stage transition.
  void passThrough(std::string_view menu);

  // The story battle fades before it leaves for home, so that a screen home forwards to, with an entry fade of its
  // own, shows that one; the other fights fade once home is entered.
  virtual bool fadesBeforeLeaving() const { return false; }

  // The pause button acts: not before the fight has begun, nor while the pause panel is open.
  bool mayPause() const { return rec.battlestart == yes && rec.optionsbat == no; }

private:
  void leave(Whole exit);
  void goHome(Whole forward);

  Held pausePanel_{"optionsbattle"};
};

}  // namespace solvane
