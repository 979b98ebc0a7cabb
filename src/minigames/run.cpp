/*
 * Keeps the state that the mini-games share in the record and draws it on the game panel. beginRun
 * comes first, since it stores the figure that takeOver redraws; finishFrame then closes each
 * frame, and endRun settles the run. The panel and the payment both take their numbers from
 * tierPay.
 */
#include "minigames/run.h"

#include <algorithm>

#include <fmt/core.h>

#include "app/figure.h"
#include "battle/rewards.h"
#include "minigames/tiers.h"
#include "state/saturating.h"

namespace solvane {
namespace {

// The forms of the game panel's `nextx`.
constexpr int nextTierForm = 1, topTierForm = 2;

}  // namespace

void MinigameRun::beginRun(const Clip& figure, Scenery scenery) {
  const Clip panel = root["gameui"];
  begin(panel["pausebt"]);
  rec.prizegem = no;
  rec.miniscore = 0;
  rec.xpp = 1;
  rec.lives = partySize;
  rec.myunit = rec.unitx[1];
  if (scenery == Scenery::byDifficulty) {
    const Whole shown = hard() ? Difficulty::hard : Difficulty::easy;  // the scenery's frames go by difficulty
    root["bgx"].stopAt(shown);
    root["scenery"].stopAt(shown);
    root["foreground"].stopAt(shown);
  }
  panel["highscorex"].setValues(rec.highscore[gameNumber() + (hard() ? Score::hard : 0)]);
  figure_ = figure;
  drawPlayer();
}

void MinigameRun::addRunLoop(std::function<void()> step) {
  addLoop(fmt::format("minigameloop{}", gameNumber()), std::move(step));
}

void MinigameRun::finishFrame() {
  showPanel();
  showPause();
  if (rec.exitmap == Exit::none && rec.giveup == GiveUp::retry) retryPose();
  serveRequests();
}

void MinigameRun::showPanel() {
  const Clip panel = root["gameui"];
  // Frame 1 stands for a full party and frame 6 for no lives; the clamp keeps the frame in that
  // range.
  panel["livesshow"].stopAt(partySize + 1 - std::clamp<Whole>(rec.lives, 0, partySize));
  panel["scorex"].setText(std::to_string(rec.miniscore));
  const TierPay pay = tierPay(rec);
  pay.next ? panel["nextx"].setForm(nextTierForm, *pay.next) : panel["nextx"].setForm(topTierForm);
  panel["stars"].stopAt(pay.stars);
  rec.xpp = pay.xp;
  rec.prizegem = pay.currency;
  rec.amount = pay.amount;
}

// The floor of 0 matters after giveUp, where a game's own hit handling may take a life from a
// count that is already 0.
void MinigameRun::loseLife() { rec.lives = std::max<Whole>(rec.lives - 1, 0); }

void MinigameRun::takeOver() {
  // With 4 lives left unit 2 steps in, with 2 left unit 4; the last life gives the last unit.
  rec.myunit = rec.lives >= 2 && rec.lives <= 4 ? rec.unitx[partySize + 1 - rec.lives] : rec.unitx[partySize];
  drawPlayer();
}

void MinigameRun::endRun() {
  if (rec.gameover != no) return;
  // The tier is worked out again because points may have been added since showPanel last ran.
  const TierPay pay = tierPay(rec);
  rec.xpp = pay.xp;
  rec.amount = pay.amount;
  rec.prizegem = pay.currency;
  addTo(pay.currency == yes ? rec.o1 : rec.gold, pay.amount);
  payAccountXp(rec);
  payTeamXp(rec);
  countFight(rec);
  const bool won = pay.tier > 0;
  if (won) fillMeters(rec);
  decide(won);
}

void MinigameRun::giveUp() {
  rec.lives = 0;
  loseAllLives();
}

void MinigameRun::drawPlayer() { drawfigure(rec, figure_, rec.myunit, chosenLook(rec, rec.myunit)); }

}  // namespace solvane
