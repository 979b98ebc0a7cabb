/*
 * Pins the rules of drawing and shopping to literal numbers: rarity odds, prices, unit pools, the
 * order of rolls in a pull, the shop catalogue and the rate-up banners. The odds tests sweep the
 * whole roll range through rangesOf, so a shifted bound shows up as a wrong range. The Draw tests
 * feed settlePull fixed answers through ScriptedRolls and read the outcome from a Record. Printed
 * rates, item names and banners come from the real assets, so a data edit can fail these tests
 * too.
 */
#include <map>
#include <vector>

#include "app/numbers.h"
#include "app/roster.h"
#include "gacha/banners.h"
#include "gacha/catalogue.h"
#include "gacha/draw.h"
#include "gacha/odds.h"
#include "support/real_game.h"

namespace solvane {
namespace {

// Both ends are inclusive, so a range holds last - first + 1 rolls. It also serves for the limits
// that a draw asks for.
struct Range {
  Whole first = 0, last = 0;
  bool operator==(const Range&) const = default;
};

// Walks every roll from 1 to 1000, and notes where each rarity begins and ends.
std::map<Whole, Range> rangesOf(const Bounds& bounds) {
  std::map<Whole, Range> ranges;
  Whole previous = 0;
  for (Whole roll = 1; roll <= rarityRollTop; ++roll) {
    const Whole rarity = rarityFor(bounds, roll);
    // Only the first and last roll of a rarity are kept, so one that came back after a higher
    // rarity would otherwise pass for an unbroken range.
    EXPECT_GE(rarity, previous) << "roll " << roll;
    previous = rarity;
    // Inserts at a rarity's first roll only; later rolls just move last. For shells, roll 350
    // opens {350, 350} for rarity 2, and roll 669 leaves it at {350, 669}.
    auto [place, isNew] = ranges.try_emplace(rarity, Range{roll, roll});
    place->second.last = roll;
  }
  return ranges;
}

TEST(Odds, EveryRollOfEachTableLandsInItsRarity) {
  const std::map<Whole, Range> shells{{1, {1, 349}},   {2, {350, 669}}, {3, {670, 869}},
                                      {4, {870, 969}}, {5, {970, 995}}, {6, {996, 1000}}};
  const std::map<Whole, Range> gems{{3, {1, 499}}, {4, {500, 869}}, {5, {870, 970}}, {6, {971, 1000}}};
  const std::map<Whole, Range> fiveStar{{5, {1, 950}}, {6, {951, 1000}}};
  const std::map<Whole, Range> sixStar{{6, {1, 1000}}};
  for (Whole kind : {1, 2}) EXPECT_EQ(rangesOf(pullKindOf(kind).bounds), shells);
  for (Whole kind : {3, 4}) EXPECT_EQ(rangesOf(pullKindOf(kind).bounds), gems);
  EXPECT_EQ(rangesOf(pullKindOf(5).bounds), fiveStar);
  EXPECT_EQ(rangesOf(pullKindOf(6).bounds), sixStar);
}

// The rates panel prints data/gacha_odds.tsv: every rarity that a pull can give, at its true chance.
TEST(Odds, ThePanelPrintsTheTrueChances) {
  const std::map<std::string, Whole> kindOfPull{{"shells", 1}, {"gems", 3}, {"five-star", 5}, {"six-star", 6}};
  std::map<std::string, std::map<Whole, std::string>> printed;
  const Table& table = realAssets().table("gacha_odds");
  for (std::size_t row = 0; row < table.size(); ++row) {
    printed[table.text(row, "pull")][table.whole(row, "stars")] = table.text(row, "rate");
  }
  ASSERT_EQ(printed.size(), kindOfPull.size());
  for (const auto& [pull, kind] : kindOfPull) {
    std::map<Whole, std::string> chances;
    for (const auto& [rarity, range] : rangesOf(pullKindOf(kind).bounds)) {
      // One roll in 1000 is a tenth of a percent: five-stars for gems take rolls 870 to 970, which
      // is 101 rolls, or 10.1%.
      chances[rarity] = tenthsText(range.last - range.first + 1) + "%";
    }
    EXPECT_EQ(printed[pull], chances) << pull;
  }
}

TEST(Odds, PricesAndBallsByKindOfPull) {
  struct Case {
    Whole kind, price;
    Currency currency;
    int balls;
  };
  for (const Case c : {Case{1, 100, Currency::shells, 1}, Case{2, 1000, Currency::shells, 10},
                       Case{3, 5, Currency::gems, 1}, Case{4, 50, Currency::gems, 10},
                       Case{5, 1, Currency::fiveStarTickets, 1}, Case{6, 1, Currency::sixStarTickets, 1}}) {
    const PullKind& kind = pullKindOf(c.kind);
    EXPECT_EQ(kind.price, c.price) << c.kind;
    EXPECT_EQ(kind.currency, c.currency) << c.kind;
    EXPECT_EQ(kind.balls, c.balls) << c.kind;

    Record rec;
    balanceOf(rec, c.currency) = c.price;
    EXPECT_TRUE(canAfford(rec, c.kind));
    balanceOf(rec, c.currency) = c.price - 1;
    EXPECT_FALSE(canAfford(rec, c.kind));
  }
}

TEST(Odds, PoolsGiftsSoundsAndChests) {
  // First unit and size of each pool, by rarity. The last ends at 121 + 25 - 1 = 145, which must
  // equal unitsInPlay.
  const std::vector<Pool> pools{{1, 15}, {16, 15}, {31, 15}, {46, 15}, {61, 60}, {121, 25}};
  for (Whole rarity = 1; rarity <= 6; ++rarity) {
    const Pool pool = poolOf(rarity);
    EXPECT_EQ(pool.first, pools[rarity - 1].first);
    EXPECT_EQ(pool.size, pools[rarity - 1].size);
    EXPECT_EQ(bandOf(pool.first).rarity, rarity);
    EXPECT_EQ(bandOf(pool.first + pool.size - 1).rarity, rarity);
  }
  EXPECT_EQ(poolOf(6).first + poolOf(6).size - 1, unitsInPlay);

  const Whole gifts[] = {1, 1, 2, 3, 4, 5}, sounds[] = {2, 2, 2, 2, 3, 4}, chests[] = {1, 1, 1, 1, 2, 3};
  for (Whole rarity = 1; rarity <= 6; ++rarity) {
    EXPECT_EQ(giftKindOf(rarity), gifts[rarity - 1]);
    EXPECT_EQ(starSoundOf(rarity), sounds[rarity - 1]);
    EXPECT_EQ(chestLookOf(rarity), chests[rarity - 1]);
  }
}

// Answers each roll from a list, and notes what range was asked for.
class ScriptedRolls {
public:
  explicit ScriptedRolls(std::vector<Whole> answers) : answers_(std::move(answers)) {}

  // The returned function holds a pointer to this object, which must therefore outlive the pull
  // and not be moved meanwhile.
  Roll roll() {
    return [this](Whole low, Whole high) {
      asked.push_back({low, high});
      EXPECT_LT(next_, answers_.size()) << "more rolls than expected";
      // Once the answers run out, the failure is noted and low is returned, so the draw can finish
      // without reading past the list.
      const Whole answer = next_ < answers_.size() ? answers_[next_++] : low;
      EXPECT_GE(answer, low);
      EXPECT_LE(answer, high);
      return answer;
    };
  }

  std::vector<Range> asked;

private:
  std::vector<Whole> answers_;
  std::size_t next_ = 0;
};

// Begins with the first values of the boot layer and then the account layer, and features unit 141
// as the six-star and units 101 and 102 as the five-stars. Each test sets its own kind of pull and
// balance.
class Draw : public testing::Test {
protected:
  Draw() {
    giveFirstValues(rec, Layer::boot);
    giveFirstValues(rec, Layer::account);
    rec.rateupgacha = 1;
    rec.rateup[1] = 141;
    rec.rateup[2] = 101;
    rec.rateup[3] = 102;
    rec.name[141] = "Borealis";
  }
  Record rec;
};

// Comparing the ranges asked for fixes the order of the rolls, and so how every script of answers
// here is laid out: rarity from 1 to 1000, rate-up from 1 to 10, then a unit within the pool of
// that rarity.
TEST_F(Draw, RollsRarityThenRateUpThenUnitForEveryBall) {
  rec.gachapick = 3;
  rec.o1 = 5;
  // A rate-up roll of 1 on a six-star takes the featured unit, with no unit roll.
  ScriptedRolls rolls({1000, 1});
  settlePull(rec, rolls.roll());
  EXPECT_EQ(rolls.asked, (std::vector<Range>{{1, 1000}, {1, 10}}));
  EXPECT_EQ(rec.catget, 141);
  EXPECT_EQ(rec.catname, "Borealis");
  EXPECT_EQ(rec.o1, 0);
  EXPECT_EQ(rec.maxrarity, 6);
  EXPECT_EQ(rec.newchar, yes);
  EXPECT_EQ(rec.c[141], 0);

  // A three-star draws its rate-up roll all the same, and then its unit.
  ScriptedRolls common({1, 1, 40});
  settlePull(rec, common.roll());
  EXPECT_EQ(common.asked, (std::vector<Range>{{1, 1000}, {1, 10}, {31, 45}}));
  EXPECT_EQ(rec.catget, 40);
  EXPECT_EQ(rec.o1, -5) << "the draw itself takes the price untested";
}

TEST_F(Draw, FeaturedUnitsOnlyOnTheRateUpBanner) {
  struct Case {
    Whole banner, rarityRoll, rateUpRoll;
    std::vector<Whole> rest;
    Whole unit;
  };
  rec.gachapick = 5;
  // Kind 5 gives a five-star on roll 1 and a six-star on 951. On banner 1, rate-up rolls 1 and 2
  // take units 101 and 102 among five-stars, but only 1 takes unit 141 among six-stars. Banners 2
  // and 7 use up the rate-up roll without heeding it, so a 1 there still leads to a unit roll.
  for (const Case& c :
       {Case{1, 1, 1, {}, 101}, Case{1, 1, 2, {}, 102}, Case{1, 1, 3, {77}, 77}, Case{1, 951, 1, {}, 141},
        Case{1, 951, 2, {130}, 130}, Case{2, 1, 1, {64}, 64}, Case{2, 951, 1, {122}, 122}, Case{7, 1, 2, {99}, 99}}) {
    rec.rateupgacha = c.banner;
    rec.o2 = 1;
    std::vector<Whole> answers{c.rarityRoll, c.rateUpRoll};
    answers.insert(answers.end(), c.rest.begin(), c.rest.end());
    ScriptedRolls rolls(answers);
    settlePull(rec, rolls.roll());
    EXPECT_EQ(rec.catget, c.unit) << "banner " << c.banner << ", rolls " << c.rarityRoll << " " << c.rateUpRoll;
    EXPECT_EQ(rec.o2, 0);
  }
}

TEST_F(Draw, TenPullCountsEachBallAndTurnsRepeatsIntoGifts) {
  rec.gachapick = 2;
  rec.gold = 1000;
  rec.c[17] = 40;
  // Three answers to a ball: 400 is a two-star for shells and 1 a one-star, 5 is the rate-up roll,
  // which changes nothing at these rarities, and the last is the unit.
  std::vector<Whole> answers;
  // Balls 1 and 2 draw unit 20, new and then a repeat; ball 3 unit 17, already owned; the rest unit 6.
  for (int k = 1; k <= 2; ++k) answers.insert(answers.end(), {400, 5, 20});
  answers.insert(answers.end(), {400, 5, 17});
  for (int k = 4; k <= 10; ++k) answers.insert(answers.end(), {1, 5, 6});
  ScriptedRolls rolls(answers);
  settlePull(rec, rolls.roll());

  EXPECT_EQ(rec.gold, 0);
  EXPECT_EQ(rec.totalpullsOf[2], 3);
  EXPECT_EQ(rec.totalpullsOf[1], 7);
  // Ownership changes ball by ball, so unit 20 is new on ball 1 and already a repeat on ball 2 of
  // the same pull.
  EXPECT_EQ(rec.newcharOf[1], yes);
  EXPECT_EQ(rec.newcharOf[2], no);
  EXPECT_EQ(rec.newcharOf[3], no);
  EXPECT_EQ(rec.c[20], 0);
  EXPECT_EQ(rec.c[17], 40) << "a repeat leaves the affection alone";
  EXPECT_EQ(rec.newcharOf[4], yes);
  EXPECT_EQ(rec.newcharOf[5], no);
  // The repeats are balls 2 and 3, then 5 to 10. One-stars and two-stars both pay gift kind 1, so
  // all eight land in one count.
  EXPECT_EQ(rec.gifts[1], 2 + 6);
  EXPECT_EQ(rec.maxrarity, 2);
  EXPECT_EQ(rec.catget, 1);
  EXPECT_EQ(rec.catname, "");
  EXPECT_EQ(rec.catgetrateOf[10], 1);
  EXPECT_EQ(rec.ratechanceOf[10], 5);
}

TEST_F(Draw, ASinglePullClearsWhatATenPullLeft) {
  rec.gachapick = 4;
  rec.o1 = 50;
  settlePull(rec, [](Whole low, Whole) { return low; });
  EXPECT_EQ(rec.catgetOf[10], 31);
  rec.gachapick = 1;
  rec.gold = 100;
  // Takes the top of each range: 1000 is a six-star, 10 misses the featured unit, and the unit
  // roll gives 121 + 25 - 1 = 145.
  settlePull(rec, [](Whole, Whole high) { return high; });
  EXPECT_EQ(rec.catgetOf[10], 1);
  EXPECT_EQ(rec.catnameOf[10], "");
  EXPECT_EQ(rec.catget, 145) << "the last unit of the six-star pool; 146 to 150 are never drawn";
  // These upper bounds belong to the shells table; the gems pull before it had 970 for five-stars.
  EXPECT_EQ(rec.gacharate[5], 995);
  EXPECT_EQ(rec.gacharate[6], 1000);
}

TEST(Catalogue, PricesLevelsFlagsAndFrames) {
  EXPECT_EQ(priceOf(1, 1), 1000);
  EXPECT_EQ(priceOf(1, 2), 1500);
  for (int page = 2; page <= shopPages; ++page) {
    EXPECT_EQ(priceOf(page, 1), 0);
    EXPECT_EQ(priceOf(page, 2), 1000);
    for (int slot = 3; slot <= itemsPerPage; ++slot) EXPECT_EQ(priceOf(page, slot), priceOf(1, slot));
  }
  EXPECT_EQ(priceOf(7, 12), 50000);
  EXPECT_EQ(levelNeededFor(1), 1);
  EXPECT_EQ(levelNeededFor(2), 1);
  EXPECT_EQ(levelNeededFor(12), 50);
  // Flags run on at twelve to a page: (7 - 1) * 12 + 12 = 84. Icon frames step by twenty instead:
  // (7 - 1) * 20 + 12 = 132. From page 2 on the two differ, so neither can stand in for the other.
  EXPECT_EQ(ownedFlagOf(2, 1), 13);
  EXPECT_EQ(ownedFlagOf(7, 12), 84);
  EXPECT_EQ(iconFrameOf(1, 12), 12);
  EXPECT_EQ(iconFrameOf(2, 1), 21);
  EXPECT_EQ(iconFrameOf(7, 12), 132);

  // A new game owns the free first item of each decoration page, and nothing else.
  const Record rec = [] {
    Record r;
    giveFirstValues(r, Layer::account);
    return r;
  }();
  for (int page = 1; page <= shopPages; ++page) {
    for (int slot = 1; slot <= itemsPerPage; ++slot) {
      EXPECT_EQ(rec.d[ownedFlagOf(page, slot)] == yes, priceOf(page, slot) == 0) << page << " " << slot;
    }
  }
}

// The names spelled out below pin page and slot to the right row; a table shifted by one row could
// still name every item.
TEST(Catalogue, NamesEveryItem) {
  const ItemNames names(realAssets());
  for (int page = 1; page <= shopPages; ++page) {
    for (int slot = 1; slot <= itemsPerPage; ++slot) EXPECT_NE(names.of(page, slot), "") << page << " " << slot;
  }
  EXPECT_EQ(names.of(1, 1), "Denim");
  EXPECT_EQ(names.of(1, 12), "Risqué");
  EXPECT_EQ(names.of(2, 1), "Green Baton");
  EXPECT_EQ(names.of(3, 10), "Penguin Rider");
  EXPECT_EQ(names.of(4, 12), "Speed Boat");
  EXPECT_EQ(names.of(5, 11), "8-ball");
  EXPECT_EQ(names.of(6, 12), "Pinata");
  EXPECT_EQ(names.of(7, 12), "Duck Float");
}

TEST(Banners, FeatureASixStarAndTwoFiveStars) {
  const Banners banners(realAssets());
  ASSERT_EQ(banners.count(), 18);
  EXPECT_EQ(banners.page(1).title, "Launch Rate-Up #1");
  EXPECT_EQ(banners.page(9).title, "Water Contest I");
  EXPECT_EQ(banners.page(18).title, "Dark Contest II");
  EXPECT_EQ(banners.page(18).fiveB, 120);
  EXPECT_EQ(banners.page(0).title, banners.page(1).title);
  for (Whole page = 1; page <= banners.count(); ++page) {
    const Banner& banner = banners.page(page);
    EXPECT_EQ(bandOf(banner.six).rarity, 6) << page;
    // The right rarity is not enough, since units 146 to 150 are in no pool.
    EXPECT_LE(banner.six, unitsInPlay) << page;
    EXPECT_EQ(bandOf(banner.fiveA).rarity, 5) << page;
    EXPECT_EQ(bandOf(banner.fiveB).rarity, 5) << page;
  }
  EXPECT_EQ(banners.page(9).six, banners.page(10).six) << "contests of one element share their six-star";

  // A unit can be its own successor, as 130 is here, so a caller must allow for an unchanged
  // answer.
  EXPECT_EQ(nextInShowcase(equalShowcase, 122), 64);
  EXPECT_EQ(nextInShowcase(equalShowcase, 124), 122);
  EXPECT_EQ(nextInShowcase(equalShowcase, 130), 130);
}

}  // namespace
}  // namespace solvane
