/*
 * Finds how far a wave must shrink for everyone to fit in the field without crowding.
 * `crowdedShare` tries sizes from full size downwards, and `fits` tests each one by placing every
 * figure and mark at that share. Nothing is moved sideways, so shrinking is the only remedy.
 */
#include "battle/crowding.h"

namespace solvane {

namespace {

bool inside(const Rect& box, const Rect& field) {
  return box.left >= field.left && box.right <= field.right && box.top >= field.top && box.bottom <= field.bottom;
}

bool apart(const Rect& one, const Rect& other) {
  const Rect both = one.clippedTo(other);
  // A small overlap in one direction is enough: boxes sharing a strip 10 wide and 200 high still
  // count as apart.
  return both.width() <= crowdLeeway || both.height() <= crowdLeeway;
}

// Whether `one`, figure and marks, stands clear of the figure of `other`, and its marks of the other's marks.
bool clearOf(const Standing& one, const Standing& other, double share) {
  const Rect figure = other.figureAt(share);
  if (!apart(one.figureAt(share), figure)) return false;
  for (const Standing::Mark& mark : one.marks) {
    const Rect box = one.markAt(mark, share);
    if (!apart(box, figure)) return false;
    for (const Standing::Mark& theirs : other.marks) {
      if (!apart(box, other.markAt(theirs, share))) return false;
    }
  }
  return true;
}

bool fits(std::span<const Standing> wave, const Rect& field, double share) {
  for (std::size_t i = 0; i < wave.size(); ++i) {
    if (!inside(wave[i].figureAt(share), field)) return false;
    for (const Standing::Mark& mark : wave[i].marks) {
      if (!inside(wave[i].markAt(mark, share), field)) return false;
    }
    for (std::size_t j = 0; j < wave.size(); ++j) {
      // Both orders of a pair are needed, as `clearOf` tests the marks of `one` against the
      // other's figure but not the reverse.
      if (j != i && !clearOf(wave[i], wave[j], share)) return false;
    }
  }
  return true;
}

}  // namespace

Rect Standing::figureAt(double share) const {
  return {feet.x + (figure.left - feet.x) * share, feet.y + (figure.top - feet.y) * share,
          feet.x + (figure.right - feet.x) * share, feet.y + (figure.bottom - feet.y) * share};
}

Rect Standing::markAt(const Mark& mark, double share) const {
  // With feet at 400, a pin at 200 and a share of 0.5, the mark moves down by 100.
  const double dy = (mark.at - feet.y) * (share - 1);
  return {mark.box.left, mark.box.top + dy, mark.box.right, mark.box.bottom + dy};
}

// An empty wave gives 1. If nothing fits, the last size tried is returned anyway: 0.56 for a
// `least` of 0.555.
double crowdedShare(std::span<const Standing> wave, const Rect& field, double least) {
  // In hundredths, which is finer than a player can tell.
  int share = 100;
  while (share - 1 >= least * 100 && !fits(wave, field, share / 100.0)) --share;
  return share / 100.0;
}

}  // namespace solvane
