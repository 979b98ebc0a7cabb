// The scene script: how the files are read, and that what is written keeps to the shape the game relies on.
#include "cutscene/script.h"

#include <algorithm>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "platform/assets/asset_error.h"
#include "platform/strings.h"
#include "state/codes.h"
#include "support/real_game.h"

namespace solvane {
namespace {

// The files are read on the first call and kept until the program ends, so the tests may hold
// references to scenes and lines without copying them.
const SceneScript& realScript() {
  static const SceneScript script = SceneScript::read(realAssets().folder() / "script");
  return script;
}

// A scene that was not written comes back as an empty list, which the tests below use to tell that
// a stage has none.
const std::vector<ScriptLine>& story(Whole stage, Whole part) { return realScript().lines({Mode::story, stage, part}); }
const std::vector<ScriptLine>& challenge(Whole number, Whole part) {
  return realScript().lines({Mode::challenge, number, part});
}

// Counts occurrences, not lines that hold one, so a text with the mark in two places gives 2. The
// search goes on one character after each hit.
std::size_t marks(const std::string& text) {
  std::size_t count = 0;
  for (auto at = text.find(playerNameMark); at != std::string::npos; at = text.find(playerNameMark, at + 1)) ++count;
  return count;
}

// Order and repeats are dropped, so a cast matches whoever speaks first or most often.
std::set<Whole> speakersOf(const std::vector<ScriptLine>& lines) {
  std::set<Whole> speakers;
  for (const ScriptLine& line : lines) speakers.insert(line.speaker);
  return speakers;
}

// Gives the bare file name and line number, such as "chapter.txt:3", so that a failure points at
// the place to edit.
std::string placeOf(const ScriptLine& line) {
  return line.file.filename().string() + ":" + std::to_string(line.lineInFile);
}

// --- Reading ----------------------------------------------------------------------------------------------------

TEST(SceneScriptFile, ReadsEveryFieldOfALine) {
  SceneScript script;
  // The cast lines come first because a speaker must be known before he talks. The two spoken
  // lines differ in each optional part: one has neither a bracketed backdrop nor a facing, the
  // other has both.
  script.add(
      "cast 201 Tavi\ncast 7 Teo\n== story 12 ==\nbackdrop sunset\n-- before --\n"
      "Tavi, angry: Hello, {name}!\n[night] Teo, big, mirrored: Goal!\n",
      "chapter.txt");
  const auto& lines = script.lines({Mode::story, 12, ScenePart::before});
  ASSERT_EQ(lines.size(), 2U);
  EXPECT_EQ(lines[0].name, "Tavi");
  EXPECT_EQ(lines[0].speaker, Speaker::guide);
  EXPECT_EQ(lines[0].expression, Expression::mad);
  EXPECT_EQ(lines[0].facing, Facing::asPlaced);
  EXPECT_EQ(lines[0].text, "Hello, {name}!");
  // The sunset belongs to the stage and is not copied into its lines; only a bracketed word sets a
  // line's own backdrop, as [night] does with 3 below.
  EXPECT_FALSE(lines[0].backdrop);
  EXPECT_EQ(lines[1].expression, Expression::big);
  EXPECT_EQ(lines[1].facing, Facing::mirrored);
  EXPECT_EQ(lines[1].backdrop, 3);
  EXPECT_EQ(script.stageBackdrop(Mode::story, 12), 2);
  EXPECT_TRUE(script.lines({Mode::story, 12, ScenePart::after}).empty());
}

TEST(SceneScriptFile, AMistakeNamesItsFileAndLine) {
  const std::pair<std::string_view, std::string_view> mistakes[] = {
      {"== story 3 ==\n-- before --\nTavi, happy: Hi.", "chapter.txt:3"},                    // not in the cast
      {"cast 201 Tavi\n== story 3 ==\n-- before --\nTavi, grinning: Hi.", "chapter.txt:4"},  // no such expression
      {"cast 201 Tavi\n== story 3 ==\n-- before --\nTavi, happy, upside: Hi.", "chapter.txt:4"},
      {"cast 201 Tavi\n== story 3 ==\n-- before --\nTavi happy Hi.", "chapter.txt:4"},  // no colon
      {"cast 201 Tavi\n== story 3 ==\n-- before --\nTavi, happy:", "chapter.txt:4"},    // says nothing
      {"cast 201 Tavi\n== story 3 ==\n-- before --\nTavi, happy: Hi, {nmae}.", "chapter.txt:4"},
      {"cast 201 Tavi\n== story 3 ==\n\nTavi, happy: Hi.", "chapter.txt:4"},  // outside any scene
      {"== story 126 ==", "chapter.txt:1"},
      {"== challenge 33 ==", "chapter.txt:1"},
      {"== quest 3 ==", "chapter.txt:1"},
      {"== story 3 ==\n-- before --\n-- before --", "chapter.txt:3"},  // written twice
      {"== story 3 ==\n-- during --", "chapter.txt:2"},
      {"cast 200 Tavi", "chapter.txt:1"},
      {"cast 61 Marisol\ncast 62 Marisol", "chapter.txt:2"},
      {"cast 61 Marisol of the Seven Tides", "chapter.txt:1"},  // longer than a box holds
      {"== story 3 ==\n-- before --\nbackdrop sunset", "chapter.txt:3"},
      {"cast 201 Tavi\n== story 3 ==\n-- before --\n[dusk] Tavi, happy: Hi.", "chapter.txt:4"},
  };
  for (const auto& [text, place] : mistakes) {
    // A new script for each text, so that no cast or scene from an earlier one can hide a mistake
    // or cause another.
    SceneScript script;
    try {
      script.add(text, "chapter.txt");
      // Reached only when add returns normally, which means that the mistake went unnoticed.
      ADD_FAILURE() << "read without complaint: " << text;
    } catch (const AssetError& error) {
      // Only the start of the message is fixed, so its wording may change as long as the place
      // comes first.
      EXPECT_TRUE(std::string_view(error.what()).starts_with(place)) << error.what();
    }
  }
}

TEST(SceneScriptFile, ThePlayersNameGoesInAsStored) {
  // All marks in the text are replaced, and the name put in is not searched again: a player called
  // "{name}" stays as typed. Markup in a name is not escaped, and an empty name just leaves a gap.
  const std::tuple<std::string_view, std::string_view, std::string_view> cases[] = {
      {"Hello, {name}.", "name", "Hello, name."},   {"Hello, {name}.", "", "Hello, ."},
      {"{name} and {name}", "Ada", "Ada and Ada"},  {"Hi, {name}!", "{name}", "Hi, {name}!"},
      {"Hi, {name}!", "<b>&amp;", "Hi, <b>&amp;!"}, {"No name here.", "Ada", "No name here."},
  };
  for (const auto& [text, name, shown] : cases) EXPECT_EQ(withPlayerName(text, name), shown);
}

// --- The story --------------------------------------------------------------------------------------------------

struct Chapter {
  // The lengths of the opening scenes of the chapter's five stages, in order.
  std::array<std::size_t, 5> before;
  // Only the fifth stage has a closing scene, so one length is enough.
  std::size_t after;
  // The companion who talks with the guide wherever unusualCasts has no entry for the scene.
  Whole speaker;
};

// Row k covers stages 5k + 1 to 5k + 5, counted from row 0. The scene lengths add up to the total
// checked below, so a line added to the script needs a change both here and there.
constexpr std::array<Chapter, 25> chapters{{
    {{14, 10, 10, 10, 13}, 6, 61},  {{10, 10, 10, 10, 10}, 6, 62},  {{10, 10, 10, 10, 10}, 6, 63},
    {{10, 10, 10, 10, 10}, 6, 64},  {{10, 10, 10, 10, 10}, 7, 65},  {{13, 10, 10, 10, 10}, 6, 66},
    {{11, 10, 10, 10, 10}, 6, 67},  {{11, 10, 10, 10, 10}, 6, 68},  {{10, 10, 10, 11, 10}, 6, 69},
    {{11, 10, 10, 10, 22}, 16, 70}, {{10, 10, 10, 10, 10}, 6, 71},  {{10, 10, 10, 10, 10}, 6, 94},
    {{11, 13, 11, 10, 15}, 6, 95},  {{10, 10, 10, 11, 10}, 6, 79},  {{12, 10, 10, 10, 14}, 14, 125},
    {{10, 10, 10, 10, 10}, 6, 121}, {{10, 10, 10, 10, 10}, 6, 77},  {{10, 10, 11, 12, 10}, 6, 78},
    {{10, 10, 10, 11, 11}, 6, 89},  {{11, 10, 11, 13, 18}, 12, 85}, {{10, 10, 10, 10, 10}, 6, 91},
    {{10, 10, 10, 10, 10}, 6, 72},  {{11, 10, 10, 10, 10}, 6, 73},  {{11, 12, 12, 10, 10}, 6, 129},
    {{10, 14, 11, 13, 13}, 32, 80},
}};

// Who speaks in each scene, where it is not just the guide and the chapter's companion.
const std::map<std::pair<Whole, Whole>, std::set<Whole>> unusualCasts{
    {{6, 1}, {201, 62, 61}},
    {{10, 2}, {62, 63}},
    {{25, 2}, {201, 65, 161}},
    {{48, 1}, {201, 70, 161}},
    {{50, 1}, {201, 70, 162}},
    {{50, 2}, {201, 70, 162}},
    {{71, 1}, {201, 61, 65, 125}},
    {{73, 1}, {201, 125, 161}},
    {{75, 1}, {201, 125, 161, 163}},
    {{75, 2}, {201, 61, 65, 125, 163}},
    {{84, 1}, {201}},
    {{94, 1}, {201, 89, 0}},
    {{95, 1}, {201, 89, 70}},
    {{98, 1}, {201, 85, 164}},
    {{99, 1}, {201, 85, 70, 164}},
    {{100, 1}, {201, 85, 70, 161, 164}},
    {{100, 2}, {201, 85, 70, 78, 161, 164}},
    {{115, 2}, {201}},
    {{122, 1}, {201, 80, 73}},
    {{123, 1}, {201, 80, 73}},
    {{124, 1}, {201, 80, 73}},
    {{125, 1}, {201, 80, 73, 165}},
    {{125, 2}, {201, 161, 162, 163, 164, 165, 0}},
};

TEST(StoryScript, EveryStageHasItsScenesAtTheirLengths) {
  std::size_t total = 0;
  for (Whole stage = 1; stage <= storyStages; ++stage) {
    // Stage 50 takes row 49 / 5 = 9 and place 49 % 5 = 4, which gives 22 opening lines and 16
    // closing ones.
    const Chapter& chapter = chapters[static_cast<std::size_t>((stage - 1) / 5)];
    const bool last = stage % 5 == 0;
    EXPECT_EQ(story(stage, ScenePart::before).size(), chapter.before[static_cast<std::size_t>((stage - 1) % 5)])
        << "stage " << stage;
    // The zero matters as much as the lengths: a closing scene on any other stage is a failure.
    EXPECT_EQ(story(stage, ScenePart::after).size(), last ? chapter.after : 0) << "stage " << stage;
    total += story(stage, ScenePart::before).size() + story(stage, ScenePart::after).size();
  }
  EXPECT_EQ(total, 1529U);
}

TEST(StoryScript, EachSceneHasItsCast) {
  for (Whole stage = 1; stage <= storyStages; ++stage) {
    for (const Whole part : {ScenePart::before, ScenePart::after}) {
      const auto& lines = story(stage, part);
      // A missing scene has no speakers and would not match the usual pair; the length test
      // already covers which scenes exist.
      if (lines.empty()) continue;
      // An entry replaces the usual pair and does not add to it, so it must list the guide too if
      // he speaks. The closing scene of stage 10 has 62 and 63 and no guide.
      const auto unusual = unusualCasts.find({stage, part});
      const std::set<Whole> cast =
          unusual != unusualCasts.end()
              ? unusual->second
              : std::set<Whole>{201, chapters[static_cast<std::size_t>((stage - 1) / 5)].speaker};
      EXPECT_EQ(speakersOf(lines), cast) << "stage " << stage << " part " << part;
    }
  }
  EXPECT_EQ(story(25, ScenePart::after).back().speaker, 161);
  // Compares in both directions: lines six to nine must have no speaker, and all the others must
  // have one. The cast set alone could not tell where the silent lines stand.
  for (std::size_t k = 0; k < story(94, ScenePart::before).size(); ++k)
    EXPECT_EQ(story(94, ScenePart::before)[k].speaker == Speaker::nobody, k >= 5 && k <= 8) << "line " << k + 1;
  const auto& finale = story(125, ScenePart::after);
  // Only the very last line of the story is without a speaker.
  for (std::size_t k = 0; k < finale.size(); ++k)
    EXPECT_EQ(finale[k].speaker == Speaker::nobody, k + 1 == finale.size()) << "line " << k + 1;
}

TEST(StoryScript, LinesKeepToTheirForm) {
  // Lives across all stages, so a speaker's first name in the story binds all the later ones.
  std::map<Whole, std::string> names;
  for (Whole stage = 1; stage <= storyStages; ++stage) {
    for (const Whole part : {ScenePart::before, ScenePart::after}) {
      const auto& lines = story(stage, part);
      for (std::size_t k = 0; k < lines.size(); ++k) {
        const ScriptLine& line = lines[k];
        SCOPED_TRACE(placeOf(line));
        EXPECT_EQ(line.facing, Facing::asPlaced);
        EXPECT_LE(line.expression, Expression::ok);
        if (line.expression == Expression::keep) {
          // Keeping an expression needs an earlier one of the same speaker, so such a line can
          // neither open a scene nor follow someone else. The test for k comes first because it
          // guards the index.
          EXPECT_TRUE(k > 0 && lines[k - 1].speaker == line.speaker);
        }
        if (line.speaker == Speaker::nobody) {
          EXPECT_EQ(line.name, "");
          EXPECT_EQ(line.expression, Expression::still);
        } else {
          EXPECT_GE(line.name.size(), 1U);
          EXPECT_LE(characterCount(line.name), 9U);
        }
        // When the speaker is already known, emplace changes nothing and returns the old entry, so
        // the comparison is with the name first met.
        const auto [known, fresh] = names.emplace(line.speaker, line.name);
        EXPECT_EQ(known->second, line.name) << "one name for each speaker";
        // The mark is taken out because the player's name stands there in the game: "Hello,
        // {name}!" has 14 characters and counts as 8. The limits therefore leave the name itself
        // out.
        const std::size_t length = characterCount(line.text) - marks(line.text) * playerNameMark.size();
        EXPECT_GE(length, 3U);
        EXPECT_LE(length, 179U);
      }
    }
  }
}

TEST(StoryScript, StagesTenToTwentyFourAreAtSunsetAndTheTwentyFifthFallsIntoNight) {
  for (Whole stage = 1; stage <= storyStages; ++stage) {
    // Stage 25 has no backdrop of its own here, although its scenes are not plain; its lines carry
    // theirs one by one.
    const auto expected = stage >= 10 && stage <= 24 ? std::optional<Whole>(2) : std::nullopt;
    EXPECT_EQ(realScript().stageBackdrop(Mode::story, stage), expected) << "stage " << stage;
    for (const Whole part : {ScenePart::before, ScenePart::after}) {
      const auto& lines = story(stage, part);
      for (std::size_t k = 0; k < lines.size(); ++k) {
        std::optional<Whole> backdrop;
        // In stage 25 all lines name a backdrop, 2 throughout except for 3 on the seventh line of
        // the closing scene, which is its last. Elsewhere a line must name none.
        if (stage == 25) backdrop = part == ScenePart::after && k == 6 ? 3 : 2;
        EXPECT_EQ(lines[k].backdrop, backdrop) << placeOf(lines[k]);
      }
    }
  }
}

TEST(StoryScript, ThePlayersNameStandsWhereItShould) {
  // Lines that hold the mark, marks in all, lines that begin with it, and the highest count of
  // such lines in an opening scene other than stage 50's.
  std::size_t lines = 0, times = 0, opening = 0, most = 0;
  for (Whole stage = 1; stage <= storyStages; ++stage) {
    for (const Whole part : {ScenePart::before, ScenePart::after}) {
      std::size_t inScene = 0;
      const auto& scene = story(stage, part);
      for (std::size_t k = 0; k < scene.size(); ++k) {
        const std::string& text = scene[k].text;
        const std::size_t here = marks(text);
        if (here == 0) continue;
        ++lines;
        ++inScene;
        times += here;
        if (text.starts_with(playerNameMark)) ++opening;
        EXPECT_FALSE(text.ends_with(playerNameMark)) << placeOf(scene[k]);
        // The eighth opening line of stage 31 and the eleventh of stage 69 hold the name twice.
        // That is why the totals at the end differ by two, 343 lines against 345 marks.
        const bool twice = (stage == 31 && k == 7) || (stage == 69 && k == 10);
        EXPECT_EQ(here, twice && part == ScenePart::before ? 2U : 1U) << placeOf(scene[k]);
      }
      if (part == ScenePart::before) {
        // Fails both ways: stage 67 must open without the name, and all other stages must use it
        // at least once.
        EXPECT_EQ(inScene == 0, stage == 67) << "stage " << stage;
        // Stage 50 stays out of the maximum because it is compared with it after the loop.
        if (stage != 50) most = std::max(most, inScene);
      }
      // Of the closing scenes, only these are required to leave the name out; the rest may go
      // either way.
      if (part == ScenePart::after && std::set<Whole>{10, 15, 20, 35, 65, 105, 120}.contains(stage)) {
        EXPECT_EQ(inScene, 0U) << "stage " << stage;
      }
    }
  }
  std::size_t atFifty = 0;
  for (const ScriptLine& line : story(50, ScenePart::before)) atFifty += marks(line.text) > 0;
  EXPECT_EQ(atFifty, 12U);
  // Strictly less, so no other opening scene may even draw level with the 12 lines of stage 50.
  EXPECT_LT(most, atFifty);
  EXPECT_EQ(lines, 343U);
  EXPECT_EQ(times, 345U);
  EXPECT_EQ(opening, 18U);
}

// --- The challenges ---------------------------------------------------------------------------------------------

struct ChallengeForm {
  std::size_t before, after;
};

// Row number - 1 belongs to the challenge. As with the chapters, the lengths must agree with the
// total in the test that reads them.
constexpr std::array<ChallengeForm, 32> challengeForms{{
    {15, 5}, {13, 5}, {13, 5}, {12, 5}, {12, 5}, {12, 6}, {10, 5}, {12, 5}, {15, 7},  {15, 7}, {15, 5},
    {14, 5}, {16, 6}, {12, 4}, {12, 4}, {16, 6}, {16, 6}, {16, 6}, {16, 6}, {16, 6},  {16, 6}, {16, 6},
    {16, 6}, {16, 6}, {16, 6}, {16, 6}, {16, 6}, {16, 6}, {12, 4}, {10, 4}, {31, 22}, {16, 8},
}};

// Keeps the order of the slots, which the turn test relies on, and leaves out slots that hold
// zero, so a small team gives a shorter list.
std::vector<Whole> teamOf(Whole number) {
  const Table& table = realAssets().table("challenges");
  const std::size_t row = table.rowOf(std::to_string(number));
  std::vector<Whole> team;
  for (const char* slot : {"unit1", "unit2", "unit3", "unit4", "unit5"})
    if (const Whole unit = table.whole(row, slot)) team.push_back(unit);
  return team;
}

// The speakers in turn, each with the length of its turn.
std::vector<std::pair<Whole, std::size_t>> turnsOf(const std::vector<ScriptLine>& lines) {
  std::vector<std::pair<Whole, std::size_t>> turns;
  for (const ScriptLine& line : lines) {
    // A new turn starts at zero and the next line counts it, so both cases share one step.
    // Speakers 5, 5, 7, 5 give the turns 5 for two lines, 7 for one and 5 for one: a speaker who
    // returns gets a new entry.
    if (turns.empty() || turns.back().first != line.speaker) turns.emplace_back(line.speaker, 0);
    ++turns.back().second;
  }
  return turns;
}

TEST(ChallengeScript, EveryChallengeHasBothScenesSpokenByItsTeam) {
  std::size_t total = 0;
  for (Whole number = 1; number <= challengeCount; ++number) {
    const ChallengeForm& form = challengeForms[static_cast<std::size_t>(number - 1)];
    const auto team = teamOf(number);
    const std::set<Whole> cast(team.begin(), team.end());
    EXPECT_EQ(challenge(number, ScenePart::before).size(), form.before) << "challenge " << number;
    EXPECT_EQ(challenge(number, ScenePart::after).size(), form.after) << "challenge " << number;
    // Equal sets mean that the whole team speaks and that nobody else does.
    EXPECT_EQ(speakersOf(challenge(number, ScenePart::before)), cast) << "challenge " << number;
    auto afterCast = cast;
    // One outsider joins the closing scene of challenge 10; the turn test below fixes where.
    if (number == 10) afterCast.insert(63);
    EXPECT_EQ(speakersOf(challenge(number, ScenePart::after)), afterCast) << "challenge " << number;
    total += form.before + form.after;
  }
  EXPECT_EQ(total, 670U);
}

TEST(ChallengeScript, TheFiveStrongTeamsSpeakInTurnOnce) {
  for (Whole number = 1; number <= 12; ++number) {
    SCOPED_TRACE("challenge " + std::to_string(number));
    const auto team = teamOf(number);
    const auto before = turnsOf(challenge(number, ScenePart::before));
    // Must stop here on a mismatch, since the loop below uses one index for both lists.
    ASSERT_EQ(before.size(), team.size());
    std::vector<Whole> order;
    for (const auto& [speaker, length] : before) {
      order.push_back(speaker);
      EXPECT_TRUE(length == 2 || length == 3);
    }
    std::size_t moved = 0;
    // Counts the places where the speaking order differs from the slot order.
    for (std::size_t k = 0; k < team.size(); ++k) moved += order[k] != team[k];
    if (number == 9 || number == 11) {
      EXPECT_EQ(moved, 2U);
      // Two changed places and the same members mean that two speakers have swapped; the check
      // after this one makes sure that they are neighbours.
      EXPECT_TRUE(std::is_permutation(order.begin(), order.end(), team.begin()));
      const auto first = std::mismatch(order.begin(), order.end(), team.begin()).first - order.begin();
      EXPECT_EQ(order[first], team[first + 1]);
    } else {
      EXPECT_EQ(moved, 0U);
    }

    // After the fight, each in the same order, once; with the few who say two.
    std::vector<std::pair<Whole, std::size_t>> expected;
    expected.reserve(order.size());
    for (const Whole speaker : order) expected.emplace_back(speaker, 1);
    // The index is the place in the speaking order, not a unit: in challenge 6 the fifth speaker
    // has two lines, which makes the 6 lines of its closing scene.
    if (number == 6) expected[4].second = 2;
    if (number == 9) expected[2].second = expected[3].second = 2;
    // Speaker 63 cuts in after the third member, who then answers before the fourth goes on. The
    // two extra turns bring the five to seven, the length in the table above.
    if (number == 10) expected.insert(expected.begin() + 3, {{63, 1}, {order[2], 1}});
    EXPECT_EQ(turnsOf(challenge(number, ScenePart::after)), expected);
  }
}

TEST(ChallengeScript, TheSmallTeamsTakeTurns) {
  for (Whole number = 13; number <= challengeCount; ++number) {
    for (const Whole part : {ScenePart::before, ScenePart::after}) {
      for (const auto& [speaker, length] : turnsOf(challenge(number, part))) {
        // These four have freer talk, with turns of one to four lines. In the others turns are
        // exactly two lines, so the 16 opening lines of challenge 13 make eight turns.
        if (number >= 28 && number <= 31) {
          EXPECT_TRUE(length >= 1 && length <= 4) << "challenge " << number;
        } else {
          EXPECT_EQ(length, 2U) << "challenge " << number << " part " << part << " speaker " << speaker;
        }
      }
    }
  }
}

TEST(ChallengeScript, LinesKeepToTheirForm) {
  std::map<Whole, std::string> names;
  std::size_t mirrored = 0, asPlaced = 0;
  std::set<Whole> codesWithFigures, codesWithPortraits;
  for (Whole number = 1; number <= challengeCount; ++number) {
    for (const Whole part : {ScenePart::before, ScenePart::after}) {
      const auto& lines = challenge(number, part);
      for (std::size_t k = 0; k < lines.size(); ++k) {
        const ScriptLine& line = lines[k];
        SCOPED_TRACE(placeOf(line));
        const bool figure = line.speaker >= 1 && line.speaker <= Speaker::lastFigure;
        // Challenges 1 to 12 are played with figures and the later ones with portraits. The one
        // exception is the fourth closing line of challenge 10, where the outsider speaks.
        EXPECT_EQ(figure, number <= 12 && !(number == 10 && part == ScenePart::after && k == 3));
        (figure ? codesWithFigures : codesWithPortraits).insert(line.expression);
        // Both facings are allowed only in the first 12 challenges. The two tallies add up to 223,
        // the number of lines in them.
        if (number <= 12)
          (line.facing == Facing::mirrored ? mirrored : asPlaced) += 1;
        else
          EXPECT_EQ(line.facing, Facing::asPlaced);
        // The fourth and sixth lines are the second ones of the two members who speak twice in
        // that scene.
        const bool big = number == 9 && part == ScenePart::after && (k == 3 || k == 5);
        EXPECT_EQ(line.expression == Expression::big, big);
        // This line keeps an expression although its speaker has not spoken before in the scene.
        // It is excused from the rule below and then required to stay so, which keeps the
        // exception from outliving its reason.
        const bool firstOwnLine = number == 1 && part == ScenePart::after && k == 4;
        if (line.expression == Expression::keep && !firstOwnLine) {
          EXPECT_TRUE(k > 0 && lines[k - 1].speaker == line.speaker);
        }
        if (firstOwnLine) {
          EXPECT_EQ(line.expression, Expression::keep);
        }
        EXPECT_GE(characterCount(line.name), 1U);
        EXPECT_LE(characterCount(line.name), 16U);
        const auto [known, fresh] = names.emplace(line.speaker, line.name);
        EXPECT_EQ(known->second, line.name);
        EXPECT_EQ(marks(line.text), 0U);
        EXPECT_GE(characterCount(line.text), 4U);
        EXPECT_LE(characterCount(line.text), 158U);
        EXPECT_FALSE(line.backdrop);
      }
    }
    EXPECT_FALSE(realScript().stageBackdrop(Mode::challenge, number));
  }
  EXPECT_EQ(mirrored, 95U);
  EXPECT_EQ(asPlaced, 128U);
  // Walks the codes by number, so a code added between these two must appear with both a figure
  // and a portrait somewhere in the challenges.
  for (Whole code = Expression::keep; code <= Expression::ok; ++code) {
    EXPECT_TRUE(codesWithFigures.contains(code)) << code;
    EXPECT_TRUE(codesWithPortraits.contains(code)) << code;
  }
}

// --- The whole script -------------------------------------------------------------------------------------------

TEST(WholeScript, NoLineOfMoreThanThreeWordsIsWrittenTwice) {
  // Shared by both modes, so a challenge may not repeat a line of the story either. It keeps the
  // place of the first use for the message.
  std::map<std::string, std::string> seen;
  for (const Whole mode : {Mode::story, Mode::challenge}) {
    for (Whole stage = 1; stage <= (mode == Mode::story ? storyStages : challengeCount); ++stage) {
      for (const Whole part : {ScenePart::before, ScenePart::after}) {
        for (const ScriptLine& line : realScript().lines({mode, stage, part})) {
          // Short calls and exclamations may come again; four words or more must be unique.
          if (words(line.text).size() <= 3) continue;
          const auto [first, fresh] = seen.emplace(line.text, placeOf(line));
          EXPECT_TRUE(fresh) << placeOf(line) << " repeats " << first->second << ": " << line.text;
        }
      }
    }
  }
}

}  // namespace
}  // namespace solvane
