// The six goal tracks: ladders of targets over the player's long-run counters, each rung paying gems.
#pragma once

#include <optional>

#include "state/record.h"

namespace solvane {

namespace Track {
inline constexpr int level = 1, items = 2, pulls = 3, quests = 4, minigames = 5, relay = 6, count = 6;
}

struct Goal {
  Whole target, gems;

  bool operator==(const Goal&) const = default;
};

// Past a track's last tier the goal is far off and pays nothing. A tier below 1 has none.
std::optional<Goal> goalFor(int track, Whole tier);
bool trackCompleted(int track, Whole tier);

// The counter that the track's target is compared with.
Whole progressOn(const Record& rec, int track);

// Brings the track's `achievegoal`, `achievegems` and `achievename` up to date with its tier.
void refreshGoal(Record& rec, int track);
bool goalReached(const Record& rec, int track);
double shareOfGoal(const Record& rec, int track);

}  // namespace solvane
