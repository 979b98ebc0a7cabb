// Every scene of the script, played by taps from its first line to its way out.
#include "cutscene/script.h"
#include "state/codes.h"
#include "support/real_game.h"

namespace solvane {
namespace {

// Plays on the real game and reads back only what is on screen. The intro is skipped once for each
// test, and the helpers look clips up by path at the moment of the call, so they follow screen
// changes.
class EveryScene : public RealGame {
protected:
  void SetUp() override { drive("skipintro"); }

  // What the story select or the challenge select hands over before it enters the scene.
  void handOver(Whole mode, Whole stage, Whole part) {
    // The jump comes before the record is filled, so the values below are the ones in place when
    // the cutscene is entered.
    game().jump("home");
    rec().gamemode = mode;
    rec().playstage = stage;
    rec().winner = part;
    rec().storytitle = "A Title";
    rec().storylevel = stage;
    rec().storyxp = 10;
    rec().musicplay = yes;
    if (mode == Mode::challenge) {
      const Table& table = realAssets().table("challenges");
      const std::size_t row = table.rowOf(std::to_string(stage));
      rec().totalinbattle = 0;
      for (int slot = 1; slot <= partySize; ++slot) {
        rec().cunit[slot] = table.whole(row, "unit" + std::to_string(slot));
        // Adds one for a filled slot and nothing for a zero, so a team of two counts 2.
        rec().totalinbattle += rec().cunit[slot] > 0;
      }
    } else {
      rec().totalinbattle = partySize;
    }
  }

  Game& game() { return player.game(); }
  std::string textOf(std::string_view path) { return player.find(path).text(); }
  bool shown(std::string_view path) { return player.find(path).onShow(); }
  std::string screen() { return std::string(game().root.label()); }
};

TEST_F(EveryScene, PlaysThroughToItsWayOut) {
  rec().namex = "Rin";
  const SceneScript script = SceneScript::read(realAssets().folder() / "script");
  int played = 0;
  for (const Whole mode : {Mode::story, Mode::challenge}) {
    for (Whole stage = 1; stage <= (mode == Mode::story ? storyStages : challengeCount); ++stage) {
      for (const Whole part : {ScenePart::before, ScenePart::after}) {
        const auto& lines = script.lines({mode, stage, part});
        // Most story stages have no closing scene, and there is nothing to play for them.
        if (lines.empty()) continue;
        SCOPED_TRACE(std::to_string(mode) + "/" + std::to_string(stage) + "/" + std::to_string(part));
        handOver(mode, stage, part);
        game().jump("cutscene");
        player.runFrame();
        for (const ScriptLine& line : lines) {
          // Stops at the first mismatch, since a scene out of step would fail on all its later
          // lines too.
          ASSERT_EQ(textOf("chatbox.namex"), line.name) << line.file << ":" << line.lineInFile;
          ASSERT_EQ(textOf("chatbox.tb"), withPlayerName(line.text, "Rin"));
          EXPECT_EQ(shown("guidechar"), line.speaker == Speaker::guide);
          EXPECT_EQ(shown("portrait"), line.speaker >= Speaker::firstPortrait && line.speaker <= Speaker::lastPortrait);
          EXPECT_EQ(shown("charchibi"), line.speaker >= 1 && line.speaker <= Speaker::lastFigure);
          // The tap follows the checks, so the one after the last line is what leaves the scene.
          player.tap("cutbt");
          player.runFrame();
        }
        // Leaving may take some frames; the limit keeps a scene that never ends from hanging the
        // test.
        for (int frame = 0; frame < 12 && screen() == "cutscene"; ++frame) player.runFrame();
        const std::string menu = mode == Mode::story ? "story" : "challenge";
        EXPECT_EQ(screen(), part == ScenePart::before ? "storybattle" : menu);
        // The part must be back at its first value after either scene, or a later scene could
        // start as a closing one.
        EXPECT_EQ(rec().winner, ScenePart::before);
        ++played;
      }
    }
  }
  // 125 opening scenes, 25 closing ones and two for each of 32 challenges make 214.
  EXPECT_EQ(played, 214);
}

}  // namespace
}  // namespace solvane
