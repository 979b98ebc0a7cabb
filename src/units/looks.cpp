/*
 * Lists what a unit may wear and steps through that list by binary search, which relies on its
 * increasing order.
 */
#include "units/looks.h"

#include <algorithm>

namespace solvane {

std::vector<Whole> outfitCandidates(const Record& rec, Whole unit) {
  const Whole group = rec.gender[unit];
  std::vector<Whole> outfits;
  for (Whole other = 1; other <= unitCount; ++other) {
    if (rec.gender[other] == group && rec.owns(other)) outfits.push_back(other);
  }
  const Whole offset = group == OutfitGroup::second ? secondCutOffset : firstCutOffset;
  for (Whole suit = 1; suit <= shopSwimsuits; ++suit) {
    if (rec.d[suit] == yes) outfits.push_back(offset + suit);
  }
  return outfits;
}

Whole outfitAfter(const Record& rec, Whole unit) {
  const std::vector<Whole> outfits = outfitCandidates(rec, unit);
  // The outfit worn need not be a candidate: with 1, 7 and 153 on offer, both 7 and 20 lead to
  // 153, and 153 leads back to the group's first outfit.
  const auto next = std::upper_bound(outfits.begin(), outfits.end(), rec.outfit[unit]);
  if (next != outfits.end()) return *next;
  return rec.gender[unit] == OutfitGroup::second ? secondGroupsFirstOutfit : firstGroupsFirstOutfit;
}

Whole outfitBefore(const Record& rec, Whole unit) {
  const std::vector<Whole> outfits = outfitCandidates(rec, unit);
  const auto next = std::lower_bound(outfits.begin(), outfits.end(), rec.outfit[unit]);
  if (next != outfits.begin()) return *std::prev(next);
  // With no candidates the outfit stays as it is, since back() needs a list that is not empty.
  return outfits.empty() ? rec.outfit[unit] : outfits.back();
}

}  // namespace solvane
