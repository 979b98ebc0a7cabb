/*
 * Holds the cast table and the figure's animations to known values. The Cast tests read the record
 * and the table after the intro is skipped, while the Rig tests play a run frame by frame and
 * compare its notes as text. A change to a run's length, or to the frame of a signal, therefore
 * shows up as a changed string.
 */
#include <map>
#include <regex>
#include <set>

#include <fmt/core.h>

#include "app/figure.h"
#include "app/roster.h"
#include "platform/clips/node.h"
#include "support/real_game.h"

namespace solvane {
namespace {

using Tally = std::map<Whole, int>;

// A value that does not occur gets no entry, so comparing two tallies also catches a value that
// nobody expected.
Tally tally(const auto& family) {
  Tally counts;
  for (Whole value : family) ++counts[value];
  return counts;
}

using Cast = RealGame;

TEST_F(Cast, TheRosterHoldsItsCheckTotals) {
  drive("skipintro");
  // The counts of each tally add up to 150, as in 58 + 54 + 29 + 9, so moving one unit to another
  // value breaks two of them.
  EXPECT_EQ(tally(rec().size), (Tally{{1, 58}, {2, 54}, {3, 29}, {4, 9}}));
  EXPECT_EQ(tally(rec().skill), (Tally{{1, 72}, {2, 58}, {3, 8}, {4, 12}}));
  EXPECT_EQ(tally(rec().gender), (Tally{{1, 113}, {2, 37}}));
  EXPECT_EQ(tally(rec().element), (Tally{{1, 30}, {2, 30}, {3, 30}, {4, 30}, {5, 30}}));
  EXPECT_EQ(tally(rec().skintonex), (Tally{{1, 116}, {2, 11}, {3, 18}, {6, 2}, {8, 1}, {9, 1}, {10, 1}}));

  // Each key is the last unit of a band, and the value is hp plus atk for that band. `lower_bound`
  // finds the first key not below the unit: unit 16 falls to key 30 and must sum to 30, unit 91 to
  // key 92 and 86. The last key must not be below `unitCount`, or the lookup would run off the
  // end.
  const std::map<Whole, Whole> statSumUpTo{{15, 20},   {30, 30},   {45, 40},   {60, 50},   {85, 80},
                                           {90, 85},   {92, 86},   {94, 88},   {96, 90},   {98, 92},
                                           {100, 94},  {130, 100}, {135, 105}, {136, 107}, {137, 110},
                                           {138, 113}, {139, 116}, {140, 118}, {145, 120}, {150, 50}};
  for (Whole unit = 1; unit <= unitCount; ++unit) {
    SCOPED_TRACE(unit);
    EXPECT_EQ(rec().pethp[unit] + rec().petatk[unit], statSumUpTo.lower_bound(unit)->second);
    EXPECT_EQ(rec().rarity[unit], bandOf(unit).rarity);
    EXPECT_EQ(rec().skintone[unit], rec().skintonex[unit]);
  }
}

TEST_F(Cast, NoTwoUnitsShareANameOrAHeadAndSixStarsHaveAPieceOfTheirOwn) {
  const Table& cast = realAssets().table("cast");
  std::map<std::string, int> wearers;
  // The prefixes keep the three columns apart in one map: the same text as a hat and as a cape
  // counts as two pieces.
  const auto pieces = [&](std::size_t row) {
    return std::array{"hat " + cast.text(row, "accessory"), "cape " + cast.text(row, "cape"),
                      "tail " + cast.text(row, "tail")};
  };
  // Counts the whole table, not just the units in play, so a piece shared with a row beyond
  // `unitsInPlay` is not unique either.
  for (std::size_t row = 0; row < cast.size(); ++row) {
    for (const std::string& piece : pieces(row)) ++wearers[piece];
  }

  std::set<std::string> names, heads;
  for (std::size_t row = 0; row < unitsInPlay; ++row) {
    const std::string& name = cast.text(row, "name");
    SCOPED_TRACE(name);
    // One word, or two with a single space between them, and at most 16 bytes.
    EXPECT_TRUE(name.size() <= 16 && std::regex_match(name, std::regex("[^ ]+( [^ ]+)?")));
    EXPECT_TRUE(names.insert(name).second);
    // Two units may share a front, a back or an accessory, but not all three.
    EXPECT_TRUE(heads.insert(cast.text(row, "front") + cast.text(row, "back") + cast.text(row, "accessory")).second);
    if (bandOf(cast.whole(row, "unit")).rarity < 6) continue;
    // The unit itself is among the wearers, so a count of 1 means that nobody else has the piece.
    EXPECT_TRUE(std::ranges::any_of(pieces(row), [&](const std::string& piece) { return wearers[piece] == 1; }));
  }
}

// Plays a run on a walker, and notes each signal and sound by its frame of the run, and how the run ends.
class Rig : public RealGame {
protected:
  void SetUp() override { drive("skipintro\nset mapx 0"); }

  std::string trace(std::string_view label) {
    const Clip rig = player.find("char1.char");
    rig.playFrom(label);
    std::string notes;
    // `playFrom` leaves the rig on frame 1 of the run, so the first frame played is its second.
    for (int frame = 2;; ++frame) {
      const int before = rig.frame();
      const auto effects = player.audio.effectsStarted;
      player.runFrame();
      if (player.audio.effectsStarted > effects) notes += fmt::format("{}@{} ", player.audio.effect, frame);
      for (const char* flag :
           {"gethit", "getheal", "finishturn", "surfchangechar", "chitenemy", "chitme", "extrascore"}) {
        const Field field = *findField(rec(), flag);
        if (field.get() != Value(no)) notes += fmt::format("{}={}@{} ", flag, drive::spell(field.get()), frame);
        // Lowered again at once, so that a signal raised several times is noted each time, as the
        // three `gethit` of "sskill1" are, and none leaks into the next trace.
        field.set(no);
      }
      // Standing still shows only one frame late, hence the minus one: "big" does not move on the
      // first frame played and gives "stops@1".
      if (rig.frame() == before && !rig.node()->playing) return notes + fmt::format("stops@{}", frame - 1);
      // A step to anything but the next frame is a jump, and the label it landed on is noted. A
      // clip that stays on its frame while still playing counts as one too.
      if (rig.frame() != before + 1) return notes + fmt::format("{}@{}", rig.label(), frame);
    }
  }
};

TEST_F(Rig, EveryRunHasItsLengthSignalsAndEnd) {
  // Within a frame the sound comes first, then the signals, then the end. "surfbad" plays
  // surfdeadx on frame 16, sets `surfchangechar` to 2 on frame 51 and stops on that same frame.
  const std::pair<std::string_view, std::string_view> runs[] = {
      {"walk", "walk2@24"},
      {"run", "run2@20"},
      {"still", "still@9"},
      {"happy", "still@25"},
      {"shy", "still@27"},
      {"mad", "still@26"},
      {"ok", "still@21"},
      {"big", "stops@1"},
      {"battlestill", "battlestill@32"},
      {"attack1", "battlestill@21"},
      {"attack2", "battlestill@21"},
      {"attack3", "battlestill@22"},
      {"fattack1", "battlestill@10"},
      {"fattack2", "battlestill@10"},
      {"fattack3", "battlestill@10"},
      {"death", "stops@26"},
      {"respawn", "battlestill@11"},
      {"stillv", "stillv@23"},
      {"runv", "run2v@20"},
      {"dashv", "stillv@9"},
      {"hitv", "stillv@8"},
      {"respawnv", "stillv@10"},
      {"deathv", "stops@26"},
      {"surf", "surf@24"},
      {"surfgood", "surfjumpx@3 surfwavex@23 surf@31"},
      {"surfperfect", "surfflipx@4 surfwavex@23 surf@32"},
      {"surfbad", "surfdeadx@16 surfchangechar=2@51 stops@51"},
      {"surfrespawn", "surf@12"},
      {"melonstill", "melonstill@32"},
      {"melonattack", "melonstill@9"},
      {"melonrespawn", "melonstill@17"},
      {"melondeath", "melonrespawn@22"},
      {"tubestill", "tubestill@35"},
      {"tuberespawn", "tubestill@10"},
      {"tubedeath", "surfdeadx@10 tubestill@35"},
      {"swimdown", "swimdown@23"},
      {"swimup", "swimup@23"},
      {"swimdeath", "stops@23"},
      {"swimrespawn", "swimdown@11"},
      {"counterstill", "counterstill@32"},
      {"cattack1", "chitenemy=2@5 counterstill@11"},
      {"cattack2", "chitenemy=2@5 counterstill@11"},
      {"cattack3", "chitenemy=2@6 counterstill@11"},
      {"counterattack1", "chitme=2@21 counterstill@29"},
      {"counterattack2", "chitme=2@21 counterstill@30"},
      {"counterattack3", "chitme=2@21 counterstill@32"},
      {"easycounterattack1", "chitme=2@29 counterstill@37"},
      {"easycounterattack2", "chitme=2@29 counterstill@38"},
      {"easycounterattack3", "chitme=2@29 counterstill@40"},
      {"counterhit", "counterstill@10"},
      {"counterdeath", "surfdeadx@7 extrascore=2@12 stops@39"},
      {"crespawn", "counterstill@11"},
      {"sbattlestill", "sbattlestill@2"},
      {"sattack1", "gethit=2@13 finishturn=2@21 sbattlestill@21"},
      {"sattack2", "gethit=2@12 finishturn=2@21 sbattlestill@21"},
      {"sattack3", "gethit=2@12 finishturn=2@22 sbattlestill@22"},
      {"storyhit", "sbattlestill@12"},
      {"sdeath", "stops@26"},
      {"sskill1", "gethit=2@5 gethit=2@11 gethit=2@17 finishturn=2@22 sbattlestill@22"},
      {"sskill2", "gethit=3@18 finishturn=2@37 sbattlestill@37"},
      {"sskill3", "getheal=2@13 finishturn=2@33 sbattlestill@33"}};
  for (const auto& [label, expected] : runs) EXPECT_EQ(trace(label), expected) << label;
}

TEST_F(Rig, SomeRunsEndByTheRecordOrByChance) {
  // Without these settings "hitv" ends in "stillv" and "melondeath" goes on to "melonrespawn", as
  // the table above has it. The fixed roll makes the outcome of "counter" repeatable.
  drive("set still 2\nset lives 0\nrolls 0.7");
  EXPECT_EQ(trace("hitv"), "runv@8");
  EXPECT_EQ(trace("melondeath"), "stops@15");
  EXPECT_EQ(trace("counter"), "cattack3@8");
}

TEST_F(Rig, RedrawingKeepsTheAnimationAndTheProps) {
  // The tube and the run are set before the redraw, because the test is whether they survive it.
  // The hair and the cape show one frame above the 130 and 174 passed in, while the skin's 7
  // arrives as it is.
  player.find("char1.char.tube").stopAt(10);
  player.find("char1.char").playFrom("happy");
  drawfigure(rec(), player.find("char1"), 130, {174, 7});
  drive(R"(
    expect char1:frame == 4
    expect char1.char:label == "happy"
    expect char1.char.head.face:label == "happy"
    expect char1.char.backhair:frame == 131
    expect char1.char.cape:frame == 175
    expect char1.char.backfoot.skinc:frame == 7
    expect char1.char.tubefront:frame == 10)");
}

TEST_F(Cast, TheGuideActsAndKeepsAFaceUntilHerAnimationSetsOne) {
  // "mad" still shows after 36 frames and gives way to "still" on the next. The head is on frame 6
  // even 40 frames later, so the change of animation alone does not reset the face.
  drive(R"(
    jump loaddata
    jump home
    wait 90
    play tutorialshow.guidechar mad
    wait 36
    expect tutorialshow.guidechar:label == "mad"
    wait 1
    expect tutorialshow.guidechar:label == "still"
    wait 40
    expect tutorialshow.guidechar.head:frame == 6
    play tutorialshow.guidechar happy)");
  // Frame 1 is neither the 6 left by "mad" nor the 4 that "happy" sets, so the test can tell when
  // the face changes: not in the first 18 frames, but on the 19th.
  player.find("tutorialshow.guidechar.head").stopAt(1);
  drive(
      "wait 18\nexpect tutorialshow.guidechar.head:frame == 1\nwait 1\nexpect tutorialshow.guidechar.head:frame == 4");
}

}  // namespace
}  // namespace solvane
