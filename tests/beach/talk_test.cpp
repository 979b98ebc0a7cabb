/*
 * Holds the spoken lines and the affection bonus to the shipped tables. The first two tests walk
 * the units in order, measure each text in characters against the range for its bubble size, and
 * collect texts in a set so that a repeat shows up. Both then compare a tally by bubble size with
 * fixed totals, so moving one line to another size fails even when its length fits. The last test
 * needs no table.
 */
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "app/roster.h"
#include "beach/affection.h"
#include "beach/talk_lines.h"
#include "support/real_game.h"

namespace solvane {
namespace {

// Both ends count as fitting, and both are in characters as lengthOf gives them.
struct Bounds {
  std::size_t shortest, longest;
};

// Characters, not bytes: the two typographic signs take three bytes each.
std::size_t lengthOf(std::string_view text) {
  std::size_t characters = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so an ellipsis (e2 80 a6)
  // adds one, not three.
  for (const char c : text) characters += (static_cast<unsigned char>(c) & 0xc0) != 0x80;
  return characters;
}

bool plainCharacters(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7f) continue;
    // Near the end substr gives fewer than three bytes, so a sign cut short compares unequal and
    // is refused.
    const std::string_view rest = text.substr(i, 3);
    if (rest != "\u2019" && rest != "\u2026") return false;
    // The loop's own step adds the third byte of the sign.
    i += 2;
  }
  return true;
}

// Every entry of units 1-145 holds a line of its own that fits its bubble; the nameless units say "CHAT".
TEST(TalkLines, EveryLineFitsItsBubbleAndNoneRepeats) {
  const TalkLines talk(realAssets().table("talk"));
  const std::map<Whole, Bounds> bounds{{1, {3, 10}}, {2, {10, 33}}, {3, {10, 62}}, {4, {47, 82}}};
  std::map<Whole, int> perSize;
  std::set<std::string> seen;
  for (Whole unit = 1; unit <= unitCount; ++unit) {
    for (Whole reaction = 1; reaction <= reactionCount; ++reaction) {
      const auto line = talk.lineOf(unit, reaction);
      ASSERT_TRUE(line) << unit << "/" << reaction;
      // These units share one text, so they must leave before the repeat check and the tally.
      if (unit > unitsInPlay) {
        EXPECT_EQ(line->text, "CHAT");
        EXPECT_EQ(line->bubble, reaction == Reaction::secret ? 3 : 1) << unit;
        continue;
      }
      ASSERT_TRUE(bounds.contains(line->bubble)) << unit << "/" << reaction;
      const Bounds fit = bounds.at(line->bubble);
      const std::size_t length = lengthOf(line->text);
      EXPECT_TRUE(length >= fit.shortest && length <= fit.longest) << unit << "/" << reaction << ": " << line->text;
      EXPECT_TRUE(plainCharacters(line->text)) << line->text;
      EXPECT_TRUE(seen.insert(line->text).second) << "said twice: " << line->text;
      ++perSize[line->bubble];
    }
  }
  // The four counts add up to 725, five lines for each of 145 units.
  EXPECT_EQ(perSize, (std::map<Whole, int>{{1, 8}, {2, 128}, {3, 533}, {4, 56}}));
  for (const auto& [unit, reaction, bubble] :
       {std::tuple{7, 1, 2}, {12, 3, 3}, {6, 2, 4}, {6, 4, 2}, {3, 2, 1}, {45, 1, 1}, {114, 5, 1}, {141, 1, 4}}) {
    EXPECT_EQ(talk.lineOf(unit, reaction)->bubble, bubble) << unit << "/" << reaction;
  }
  EXPECT_FALSE(talk.lineOf(151, 1));
  EXPECT_FALSE(talk.lineOf(1, 6));
}

TEST(TalkLines, RunQuotesFitTheirBubblesAndNoneRepeats) {
  const RunQuotes quotes(realAssets().table("run_quotes"));
  const std::map<Whole, Bounds> bounds{{1, {11, 28}}, {2, {14, 33}}, {3, {27, 51}}, {4, {64, 77}}};
  std::set<std::string> seen;
  std::map<Whole, int> perSize;
  for (Whole unit = 1; unit <= unitsInPlay; ++unit) {
    const Line quote = quotes.quoteOf(unit);
    ASSERT_TRUE(bounds.contains(quote.bubble)) << unit;
    const std::size_t length = lengthOf(quote.text);
    EXPECT_TRUE(length >= bounds.at(quote.bubble).shortest && length <= bounds.at(quote.bubble).longest)
        << unit << ": " << quote.text;
    EXPECT_TRUE(plainCharacters(quote.text)) << quote.text;
    EXPECT_TRUE(seen.insert(quote.text).second) << "said twice: " << quote.text;
    // The added 10 keeps the two groups apart: bubble 3 counts under 3 for unit 60 and under 13
    // for unit 61.
    ++perSize[quote.bubble + (unit > 60 ? 10 : 0)];
  }
  // Units up to 60 speak in a bubble, the rest through their portraits.
  EXPECT_EQ(perSize, (std::map<Whole, int>{{1, 47}, {2, 13}, {12, 15}, {13, 68}, {14, 2}}));
  EXPECT_EQ(quotes.quoteOf(0).text, "");
  EXPECT_EQ(quotes.quoteOf(0).bubble, 1);
}

TEST(Affection, BonusIsCutToATenthAndFullAtTheCap) {
  // Unit 1 with 123 of 500 has 123 * 200 / 500 = 49.2. Unit 61 with 999 shows 19.9, cut from 19.98
  // and not rounded up.
  const std::tuple<Whole, Whole, std::string_view> cases[] = {
      {1, 0, "0"},   {1, 123, "49.2"},  {15, 499, "199.6"}, {15, 500, "200"},    {16, 501, "100.2"},
      {46, 25, "1"}, {61, 999, "19.9"}, {121, 4, "0"},      {150, 20000, "200"}, {30, 9999, "200"},
  };
  for (const auto& [unit, affection, text] : cases)
    EXPECT_EQ(affectionPercentText(unit, affection), text) << unit << " " << affection;
  EXPECT_EQ(affectionCapOf(1), 500);
  EXPECT_EQ(affectionCapOf(6), 20000);
  EXPECT_FALSE(affectionCapOf(7));
  EXPECT_FALSE(affectionCapOf(0));
}

}  // namespace
}  // namespace solvane
