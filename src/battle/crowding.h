// How small a wave's enemies must stand so that each is seen whole and apart from the others.
#pragma once

#include <span>
#include <vector>

#include "platform/geometry.h"

namespace solvane {

// What an enemy shows, as it stands at its own size: a figure that shrinks towards its feet, and marks over it (its
// bar, its counter and the arrow) that keep their size and their place across, and only come down with its top.
struct Standing {
  struct Mark {
    Rect box;
    double at = 0;  // the height at which it is pinned to the figure
  };
  Point feet;
  Rect figure;
  std::vector<Mark> marks;

  // With the figure at `share` of its own size.
  Rect figureAt(double share) const;
  Rect markAt(const Mark& mark, double share) const;
};

// Two neighbours may reach this far into each other's box, which is emptier than the figure drawn in it.
inline constexpr double crowdLeeway = 10;

// The largest share of their own size, down to `least`, at which all of every one of them lies inside `field`, and
// neither a figure nor a mark reaches further than the leeway into another's: 1 wherever there is room.
double crowdedShare(std::span<const Standing> wave, const Rect& field, double least);

}  // namespace solvane
