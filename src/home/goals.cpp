/*
 * Works out the goals of the tracks from one table of ladders. refreshGoal copies the current
 * tier's target and gems into the record, and goalReached and shareOfGoal read the target from
 * there, so it must run again whenever a tier changes.
 */
#include "home/goals.h"

#include <algorithm>
#include <array>

#include <fmt/core.h>

#include "app/numbers.h"
#include "state/saturating.h"

namespace solvane {
namespace {

constexpr std::array<Whole, 42> pullTargets{10,   30,   50,   75,   100,  150,  200,  250,  300,  400,  500,
                                            600,  700,  800,  900,  1000, 1200, 1400, 1600, 1800, 2000, 2200,
                                            2400, 2600, 2800, 3000, 3300, 3600, 3900, 4200, 4500, 5000, 5500,
                                            6000, 6500, 7000, 7500, 8000, 8500, 9000, 9500, 9999};

struct Ladder {
  Whole Record::*counter;  // null for the mini-game clears, which are one of the `highscore` family
  Whole lastTier;
  Whole lastGems;
  Whole targetBeyond;
  Goal (*rung)(Whole tier);
};

constexpr std::array<Ladder, Track::count> ladders{{
    {&Record::levelnum, 100, 50, 99999,
     [](Whole t) {
       // Tier 20 asks for level 100 and gives 10 gems, tier 21 asks for 105 and also gives 10, and
       // tier 40 gives 20.
       return Goal{5 * t, t % 20 == 0 ? t / 2 : t < 20 ? 5 : 10};
     }},
    {&Record::totaldecor, 16, 5, 99999,
     [](Whole t) {
       // The cap matters at the top: tier 16 would otherwise ask for 85.
       return Goal{std::min<Whole>(5 * t + 5, shopItemCount), 5};
     }},
    {&Record::totalpulls, 42, 50, 99999,
     [](Whole t) {
       return Goal{pullTargets[static_cast<std::size_t>(t - 1)], 5};
     }},
    {&Record::questscompleted, 32, 50, 99999,
     [](Whole t) {
       return Goal{5 * t + 6, 5};
     }},
    {nullptr, 30, 50, 2000,
     [](Whole t) {
       return Goal{10 * t, 5};
     }},
    {&Record::paradewins, 30, 100, 9999,
     [](Whole t) {
       // Steps of 10 up to tier 10 at 100 wins, then of 20: tier 11 asks for 120 and tier 30 for
       // 500.
       return Goal{t <= 10 ? 10 * t : 100 + 20 * (t - 10), 10};
     }},
}};

// Tracks count from 1; at() throws for one outside the table.
const Ladder& ladderOf(int track) { return ladders.at(static_cast<std::size_t>(track - 1)); }

// The quest counter holds the next stage, so it starts at 1; the player is shown the stages cleared.
Whole asShown(int track, Whole count) { return track == Track::quests ? saturatingDifference(count, 1) : count; }

}  // namespace

std::optional<Goal> goalFor(int track, Whole tier) {
  const Ladder& ladder = ladderOf(track);
  if (tier < 1) return std::nullopt;
  // Past the last tier the goal is a filler that pays no gems, and rung is not called, which keeps
  // pullTargets within its bounds.
  if (tier > ladder.lastTier) return Goal{ladder.targetBeyond, 0};
  const Goal goal = ladder.rung(tier);
  return Goal{goal.target, tier == ladder.lastTier ? ladder.lastGems : goal.gems};
}

bool trackCompleted(int track, Whole tier) { return tier > ladderOf(track).lastTier; }

Whole progressOn(const Record& rec, int track) {
  const auto counter = ladderOf(track).counter;
  return counter != nullptr ? rec.*counter : rec.highscore[Score::minigameClears];
}

void refreshGoal(Record& rec, int track) {
  // A tier below 1 has no goal, so the stored target and gems stay, and the text is still rebuilt
  // from them.
  if (const auto goal = goalFor(track, rec.achievement[track])) {
    rec.achievegoal[track] = goal->target;
    rec.achievegems[track] = goal->gems;
  }
  const Whole progress = asShown(track, progressOn(rec, track)), target = asShown(track, rec.achievegoal[track]);
  rec.achievename[track] = track == Track::level ? std::to_string(target) : fmt::format("{}/{}", progress, target);
}

// Compares the raw counters. For quests both sides are one above what is shown, so 11 against 11
// appears as 10/10.
bool goalReached(const Record& rec, int track) { return progressOn(rec, track) >= rec.achievegoal[track]; }

double shareOfGoal(const Record& rec, int track) {
  return fractionOf(asShown(track, progressOn(rec, track)), asShown(track, rec.achievegoal[track]));
}

}  // namespace solvane
