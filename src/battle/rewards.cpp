/*
 * Works out a fight's pay and its level-up marks directly in the record. The order counts: the
 * thresholds are noted first, then XP is added, and the marks come from comparing the two. The
 * mini-game helpers at the end stand apart from this.
 */
#include "battle/rewards.h"

#include <algorithm>

#include "app/roster.h"
#include "state/saturating.h"

namespace solvane {
namespace {

constexpr Whole accountLevelCap = 900, patsPerWin = 2;
constexpr int tierCount = 6;

}  // namespace

void takeLevelThresholds(Record& rec) {
  rec.levelme = no;
  rec.levelpet.fill(no);
  // With `xphigh` 100 and `xpneed` 50, the next level is reached at 150 XP in total.
  rec.levelneed = rec.xpneed + rec.xphigh;
  for (int k = 1; k <= partySize; ++k) rec.petlevelneed[k] = rec.xpneedOf[rec.unitx[k]] + rec.xphighOf[rec.unitx[k]];
}

bool advanceProgress(Whole& counter, Whole stage) {
  if (counter != stage) return false;
  ++counter;
  return true;
}

void payAccountXp(Record& rec) {
  if (rec.levelnum < accountLevelCap) addTo(rec.xp, rec.xpp);
}

void payTeamXp(Record& rec) {
  for (int k = 1; k <= partySize; ++k) {
    const Whole unit = rec.unitx[k];
    if (!rec.xpOf.has(unit)) continue;
    if (rec.petlv[unit] < bandOf(unit).levelCap) addTo(rec.xpOf[unit], rec.xpp);
    rec.levelpet[k] = rec.xpOf[unit] >= rec.petlevelneed[k] ? yes : no;
  }
}

void countFight(Record& rec) {
  addTo(rec.totalwins, 1);
  rec.updatelevel = Recompute::twice;
  rec.levelme = rec.xp >= rec.levelneed ? yes : no;
}

void fillMeters(Record& rec, Whole wins) {
  rec.pats = std::min(saturatingSum(rec.pats, wins * patsPerWin), maxPats);
  addTo(rec.gembeach, wins);
}

int rewardTier(const Record& rec) {
  // Stops at the first threshold not reached, so `scoreneed` has to rise from tier to tier.
  int tier = 0;
  while (tier < tierCount && rec.miniscore >= rec.scoreneed[tier + 1]) ++tier;
  return tier;
}

Whole& bestScore(Record& rec) { return rec.highscore[rec.gamepick + (playsHard(rec.difficulty) ? Score::hard : 0)]; }

}  // namespace solvane
