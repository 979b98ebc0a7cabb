/*
 * Settles a pull on the record: settlePull clears the last results, takes the price and sets the
 * pool sizes, then calls drawBall for each ball and stores what came out. drawBall also updates
 * ownership, gifts and pull counts, so the balls of one pull depend on their order.
 */
#include "gacha/draw.h"

#include "gacha/odds.h"
#include "state/saturating.h"

namespace solvane {
namespace {

constexpr int tenBalls = 10;

// What a featured unit of the banner takes, by the rate-up roll; 0 where the pool decides.
Whole featuredUnit(const Record& rec, Whole rarity, Whole rateUpRoll) {
  // A 0 in the chosen `rateup` place also leaves the unit to the pool.
  if (rec.rateupgacha != BannerKind::rateUp) return 0;
  if (rarity == 6 && rateUpRoll == 1) return rec.rateup[1];
  if (rarity == 5 && rateUpRoll == 1) return rec.rateup[2];
  if (rarity == 5 && rateUpRoll == 2) return rec.rateup[3];
  return 0;
}

void resetResults(Record& rec) {
  rec.catget = rec.catrarity = rec.newchar = rec.catgetrate = rec.ratechance = 1;
  rec.catname.clear();
  for (int k = 1; k <= tenBalls; ++k) {
    rec.catgetOf[k] = rec.catrarityOf[k] = rec.newcharOf[k] = rec.catgetrateOf[k] = rec.ratechanceOf[k] = 1;
    rec.catnameOf[k].clear();
  }
  rec.maxrarity = 1;
}

}  // namespace

Ball drawBall(Record& rec, const Roll& roll, Whole& rarityRoll, Whole& rateUpRoll) {
  rarityRoll = roll(1, rarityRollTop);
  rateUpRoll = roll(1, rateUpRollTop);
  const Whole rarity = rarityFor(pullKindOf(rec.gachapick).bounds, rarityRoll);
  addTo(rec.totalpullsOf[rarity], 1);

  Whole unit = featuredUnit(rec, rarity, rateUpRoll);
  if (unit == 0) {
    const Pool pool = poolOf(rarity);
    const Whole size = rarity == 5 ? rec.total5stars : rarity == 6 ? rec.total6stars : pool.size;
    // The top is inclusive, hence the -1: a pool of 5 from unit 10 rolls 10 to 14.
    unit = roll(pool.first, pool.first + size - 1);
  }

  // Below zero means not owned. A unit at -1 goes to 0, so a second copy later in the same pull
  // becomes a gift.
  const bool isNew = rec.c[unit] < 0;
  if (isNew) {
    rec.c[unit] += 1;
  } else {
    addTo(rec.gifts[giftKindOf(rarity)], 1);
  }
  return {unit, rarity, isNew};
}

void settlePull(Record& rec, const Roll& roll) {
  resetResults(rec);
  const PullKind& kind = pullKindOf(rec.gachapick);
  takeFrom(balanceOf(rec, kind.currency), kind.price);
  for (int k = 1; k <= 6; ++k) rec.gacharate[k] = kind.bounds[static_cast<std::size_t>(k - 1)];
  // Must come before the first drawBall, which reads these two sizes for five- and six-stars.
  rec.total5stars = poolOf(5).size;
  rec.total6stars = poolOf(6).size;

  if (kind.balls == 1) {
    const Ball ball = drawBall(rec, roll, rec.catgetrate, rec.ratechance);
    rec.catget = ball.unit;
    rec.catrarity = ball.rarity;
    rec.newchar = ball.isNew ? yes : no;
    rec.catname = rec.name[ball.unit];
    rec.maxrarity = ball.rarity;
    return;
  }
  for (rec.ii = 1; rec.ii <= kind.balls; ++rec.ii) {
    const Whole k = rec.ii;
    const Ball ball = drawBall(rec, roll, rec.catgetrateOf[k], rec.ratechanceOf[k]);
    rec.catgetOf[k] = ball.unit;
    rec.catrarityOf[k] = ball.rarity;
    rec.newcharOf[k] = ball.isNew ? yes : no;
    rec.catnameOf[k] = rec.name[ball.unit];
    // The best ball so far; resetResults started it at 1.
    rec.maxrarity = std::max(rec.maxrarity, ball.rarity);
  }
}

}  // namespace solvane
