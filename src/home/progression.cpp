/*
 * Derives levels, stats, party and totals from the saved fields. levelloop turns experience into
 * levels and levels into stats, and the other two functions read its results: copyParty takes the
 * units' stats, and countTotals the summed health and attack. Neither starts a recompute, so each
 * sees the figures of the last one. Sums go through saturating helpers.
 */
#include "home/progression.h"

#include "app/unit_stats.h"
#include "home/levels.h"
#include "state/saturating.h"

namespace solvane {
namespace {

void recomputeUnit(Record& rec, Whole unit, double bonusRate) {
  // Experience below 0 has no level. The unit then keeps the level fields it had, and its stats
  // are worked out from those.
  if (const auto level = unitLevelFor(rec.xpOf[unit])) {
    rec.petlv[unit] = level->number;
    rec.xphighOf[unit] = level->start;
    rec.xpneedOf[unit] = level->width;
  }
  const double multiplier = affectionMultiplier(unit, rec.c[unit]);
  const Stat hp = statFor(rec.pethp[unit], rec.petlv[unit], multiplier, bonusRate);
  const Stat atk = statFor(rec.petatk[unit], rec.petlv[unit], multiplier, bonusRate);
  rec.levelhp[unit] = hp.levelBonus;
  rec.hp[unit] = hp.effective;
  rec.levelatk[unit] = atk.levelBonus;
  rec.atk[unit] = atk.effective;
}

}  // namespace

void levelloop(Record& rec) {
  // `updatelevel` is the number of recomputes still owed. One is made per frame, and at none the
  // step costs nothing.
  if (rec.updatelevel <= Recompute::none) return;
  --rec.updatelevel;
  if (const auto level = accountLevelFor(rec.xp)) {
    rec.levelnum = level->number;
    rec.xphigh = level->start;
    rec.xpneed = level->width;
  }
  // Needs the account level just found, and must come before the units, whose stats all use it.
  const double bonusRate = accountBonusRate(rec.levelnum, rec.o6, rec.o7);
  rec.totalhp = rec.totalatk = rec.totalunits = 0;
  for (Whole unit = 1; unit <= unitCount; ++unit) {
    // Units that are not owned are recomputed too, so their stats are current; only the sums below
    // leave them out.
    recomputeUnit(rec, unit, bonusRate);
    if (!rec.owns(unit)) continue;
    addTo(rec.totalhp, rec.hp[unit]);
    addTo(rec.totalatk, rec.atk[unit]);
    addTo(rec.totalunits, rec.petlv[unit]);
  }
}

void copyParty(Record& rec) {
  for (int slot = 1; slot <= partySize; ++slot) {
    // The squads lie one after another in `unit`, counted from 1: slot 1 of squad 2 comes right
    // after the last slot of squad 1.
    const Whole unit = rec.unit[saturatingSum(saturatingProduct(partySize, saturatingDifference(rec.squad, 1)), slot)];
    rec.unitx[slot] = unit;
    rec.unitelex[slot] = rec.element[unit];
    rec.rarityx[slot] = rec.rarity[unit];
    rec.unithpx[slot] = rec.hp[unit];
    rec.unitatkx[slot] = rec.atk[unit];
    rec.skillx[slot] = rec.skill[unit];
  }
  rec.totalhpa = saturatingTotal(rec.unithpx);
  rec.totalatka = saturatingTotal(rec.unitatkx);
}

// A progress counter holds the next stage to clear, so each counts one less than it holds.
void countTotals(Record& rec) {
  rec.totalstats = saturatingSum(rec.totalhp, rec.totalatk);
  // Three counters, each one ahead of what is cleared: 5, 1 and 1 add up to 7, which makes 4
  // quests completed.
  rec.totalquestscompleted = saturatingSum(rec.questscompleted, rec.o11, rec.o12, -3);
  rec.totalstory = saturatingSum(rec.o14, rec.o15, rec.o16, -3);
  // Takes off one for each of six counters, so a total of 10 means 4 wins. Both fields get the
  // same number.
  rec.totalrelay = rec.paradewins = saturatingDifference(saturatingTotal(rec.arena), 6);
  rec.totalpulls = saturatingTotal(rec.totalpullsOf);
  rec.totaldecor = 0;
  // The loop counts in a field of the record, which is left one past the last item, as `ir` is
  // left one past the last unit below.
  for (rec.irt = 1; rec.irt <= shopItemCount; ++rec.irt) rec.totaldecor += rec.d[rec.irt] == yes ? 1 : 0;
  rec.totalneko = 0;
  for (rec.ir = 1; rec.ir <= unitCount; ++rec.ir) rec.totalneko += rec.owns(rec.ir) ? 1 : 0;
}

}  // namespace solvane
