/*
 * Builds small stages from clip markup written in the tests and checks how they play, pose, find
 * children, take touches, fill captions and draw. A test hands its markup to the fixture, which
 * writes it to a temporary folder, reads it back as assets and puts the clip "root" on a stage.
 * The test then drives that stage by ticks, presses and calls on clips, and compares either the
 * state of the clips, the scene drawn from them or a shared log. Handlers and steps append to the
 * log, so its text shows the order in which things happened as well as what happened. The last
 * tests on building load markup that must fail, and read the error instead.
 */
#include <fstream>
#include <map>
#include <set>

#include <fmt/core.h>
#include <gtest/gtest.h>

#include "drive/temporary_folder.h"
#include "platform/assets/asset_error.h"
#include "platform/assets/assets.h"
#include "platform/clips/stage.h"
#include "platform/display/offscreen.h"
#include "platform/display/scene.h"

namespace solvane {
namespace {

// A stage whose root is the clip "root" of a clip file given as text.
class Clips : public testing::Test {
protected:
  // May be called again within a test: the files are overwritten and the assets and stage
  // replaced, so clips from the earlier load must not be used any more. The log is not emptied.
  // When the markup is wrong, an AssetError leaves from here and there is no stage.
  Clip load(std::string_view clips) {
    // The stage was made from a clip that the assets hold, so it has to go before they are
    // replaced below.
    stage.reset();
    write("clips/test.xml", fmt::format("<clips>{}</clips>", clips));
    write("data/pets.tsv", "pet\tsize\ncat\t10\ndog\t30\n");
    // The group's own translation is its origin, so the dot's box runs from -10 to 10 around the
    // place where it is put. Its class is what a paint such as "main:#00ff00" recolours.
    write("art/dots.svg", R"~(<svg xmlns="http://www.w3.org/2000/svg"><g id="dot" transform="translate(90 90)">
                              <rect x="-10" y="-10" width="20" height="20" class="main" opacity="0.5"/></g></svg>)~");
    assets.emplace(folder_.path());
    stage.emplace(assets->clip("root"));
    // A test that registers "note" again replaces this handler, and its log then holds only what
    // its own handler writes.
    stage->onCue("note", [this](const Clip& clip) { log += fmt::format("f{} ", clip.frame()); });
    return stage->root();
  }

  void tap(Point at) {
    stage->press(at);
    stage->release(at);
  }

  // Declared before the stage, so that it is destroyed after it.
  std::optional<Assets> assets;
  std::optional<Stage> stage;
  std::string log;

private:
  void write(const char* file, std::string_view text) {
    std::filesystem::create_directories((folder_.path() / file).parent_path());
    std::ofstream(folder_.path() / file) << text;
  }

  drive::TemporaryFolder folder_;
};

// The second tick shows the order best: the clip moves to 3, the step sees 3 and sends it to 5,
// whose cue sounds at once as "f5". Frame 3 has a cue too, but it is no longer shown when frames
// act, so there is no "f3". In the third tick the step still sees 6 before that frame sends the
// clip back to 2.
TEST_F(Clips, ATickMovesThenStepsThenActsOnFramesStillShown) {
  const Clip root = load(R"(<clip id="root"><place name="a" use="a"/></clip>
                            <clip id="a" frames="9"><frame at="2-5" cue="note"/><frame at="6" play="2"/></clip>)");
  root.addStep("step", [&] {
    log += fmt::format("s{} ", root["a"].frame());
    if (root["a"].frame() == 3) root["a"].playFrom(5);
  });
  for (int i = 0; i < 3; ++i) stage->tick();
  EXPECT_EQ(log, "s2 f2 s3 f5 s6 f2 ");
}

// Between ticks clips start, stop, come, go and are raised: each tick moves those that play then, in the order they
// stand.
TEST_F(Clips, ATickFollowsTheStageAsItStandsNow) {
  const Clip root = load(R"(<clip id="root" frames="2">
      <place name="a" use="x"/><place name="b" use="x"/><place name="c" use="x" frames="2"/></clip>
      <clip id="x" frames="9"><frame at="2-9" cue="note"/></clip>)");
  // Takes the place of the fixture's handler, so that the log tells which child was cued rather
  // than its frame. Comparing nodes works because all three children are the same clip "x".
  stage->onCue("note", [&](const Clip& clip) {
    for (const char* name : {"a", "b", "c"}) {
      if (root[name].node() == clip.node()) log += name;
    }
  });
  const auto tick = [&] {
    stage->tick();
    log += '|';
  };
  // The root plays too, and swings between its two frames. So c comes in the first tick, on its
  // own frame 1 where there is no cue, and is gone again in the second.
  tick();
  root["a"].bringToFront();
  tick();
  root["b"].stopAt(1);
  tick();
  // Held on frame 2, the root now keeps c, which reaches its cue in the next tick. It stands
  // before a in the log because a was raised.
  root.stopAt(2);
  tick();
  root["b"].playFrom(1);
  tick();
  // Steps run after the clips have moved but before their frames act, so b is removed with its cue
  // still unsaid. The step runs again in the last tick, when b is already absent, and that must do
  // no harm.
  root.addStep("drop", [&] { root["b"].remove(); });
  tick();
  tick();
  EXPECT_EQ(log, "ab|ba|a|ca|bca|ca|ca|");
}

// Each clip keeps a list of those below it that play: one that starts, stops, comes or goes deep in the stage must
// reach the tick all the same, and one kept aside must not.
TEST_F(Clips, ATickFindsThoseThatPlayDeepInTheStage) {
  const Clip root = load(R"(<clip id="root"><place name="box" use="box"/><place name="c" use="x"/></clip>
      <clip id="box" frames="2" stopped="1">
        <place name="a" use="x" frames="1"/><place name="k" use="x" frames="1" keep="1"/>
        <place name="b" use="x" frames="2"/></clip>
      <clip id="x" frames="9"><frame at="2-9" cue="note"/></clip>)");
  const Clip box = root["box"];
  stage->onCue("note", [&](const Clip& clip) {
    for (const char* name : {"a", "b", "k"}) {
      if (box[name].node() == clip.node()) log += name;
    }
    if (root["c"].node() == clip.node()) log += 'c';
  });
  const auto tick = [&] {
    stage->tick();
    log += '|';
  };
  tick();
  box["a"].stopAt(1);
  tick();
  box["a"].playFrom(1);
  tick();
  box.stopAt(2);
  tick();
  // Although k is set aside while the box stands on frame 2, its name still reaches it. It comes
  // back stopped and stays silent, while a is built anew and plays, so the last tick gives "ac".
  box["k"].stopAt(1);
  box.stopAt(1);
  tick();
  EXPECT_EQ(log, "akc|kc|akc|bc|ac|");
}

// Children marked top stand above the others whatever the order of the markup, and raising moves a
// child only within its own set. From a b t u, raising a gives b a t u, raising t gives b a u t,
// and raising b gives a b u t.
TEST_F(Clips, ARaisedChildStaysBelowThoseKeptOnTop) {
  const Clip root = load(R"(<clip id="root">
      <place name="a" use="x"/><place name="t" use="x" top="1"/><place name="b" use="x"/><place name="u" use="x" top="1"/>
      </clip><clip id="x" frames="9"><frame at="2-9" cue="note"/></clip>)");
  stage->onCue("note", [&](const Clip& clip) {
    for (const char* name : {"a", "b", "t", "u"}) {
      if (root[name].node() == clip.node()) log += name;
    }
  });
  for (const char* raised : {"", "a", "t", "b"}) {
    // The empty name is the first round, which notes the order before anything is raised.
    if (*raised) root[raised].bringToFront();
    stage->tick();
    log += '|';
  }
  EXPECT_EQ(log, "abtu|batu|baut|abut|");
}

// Stopping on the frame already shown, whether by number or by label, does not sound its cue a
// second time, but playing from that frame does.
TEST_F(Clips, StoppingWhereItIsChangesNothingButPlayingRestarts) {
  const Clip a = load(R"(<clip id="root"><place name="a" use="a"/></clip>
                         <clip id="a" frames="3"><frame at="2" label="two" cue="note"/></clip>)")["a"];
  a.stopAt(2);
  a.stopAt("two");
  stage->tick();
  EXPECT_EQ(log, "f2 ");
  a.playFrom(2);
  EXPECT_EQ(log, "f2 f2 ");
  // This number's low 32 bits are 2, so cutting it down would land on frame 2. As a frame that the
  // clip does not have, it must lead to frame 1.
  a.stopAt(int64_t{1} << 32 | 2);
  EXPECT_EQ(a.frame(), 1);
}

// A handle and what the code has set on its child last as long as the child stays placed from
// frame to frame. Once a frame without it has been shown, the old handle is empty and the child
// comes back as the markup has it, unless it is marked keep.
TEST_F(Clips, AChildIsOneObjectUntilItIsAbsent) {
  const Clip root = load(R"(<clip id="root" frames="4">
      <text name="t tx" frames="1-3">new<key at="1" x="0"/><key at="3" x="10" ease="linear"/></text>
      <text name="kept" frames="1" keep="1"/></clip>)");
  const Clip first = root["t"];
  first.setText("old");
  root["kept"].setText("old");
  root.stopAt(2);
  EXPECT_EQ(root["tx"].text(), "old");
  // Frame 2 lies halfway between the keys at 1 and 3, so x is halfway from 0 to 10.
  EXPECT_EQ(first.position().x, 5);
  EXPECT_FALSE(root["kept"].onShow());

  root.stopAt(4);
  // A name that the clip places on some other frame is merely absent now: the call does nothing
  // and is not counted as a typo. Only a name that the clip does not place at all is one, as
  // "misspelt" below shows.
  root["t"].setText("nowhere");
  root.stopAt(1);
  EXPECT_FALSE(first);
  EXPECT_EQ(root["t"].text(), "new");
  EXPECT_EQ(root["kept"].text(), "old");
  EXPECT_TRUE(stage->typos().empty());
  root["misspelt"].hide();
  EXPECT_EQ(stage->typos().size(), 1);
}

// A clip that plays poses on each frame only the children that its keys move then; one that the code has moved or
// removed must not fool it.
TEST_F(Clips, KeysPoseTheirChildOnEveryFrameOverWhatTheCodeDid) {
  const Clip root = load(R"(<clip id="root"><place name="a" use="a"/></clip>
      <clip id="a" frames="6">
        <text name="held">-<key at="1" x="0"/><key at="3" x="10" ease="linear"/></text>
        <text name="late">-<key at="4" y="0"/><key at="6" y="20" ease="linear"/></text>
        <text name="free" x="7"/></clip>)");
  const Clip a = root["a"];
  const auto ticks = [&](int count) {
    for (int i = 0; i < count; ++i) stage->tick();
  };
  ticks(1);
  EXPECT_EQ(a["held"].position().x, 5);
  ticks(2);
  EXPECT_EQ(a.frame(), 4);
  // The last key of "held" is at frame 3, so by now its keys hold it still. They must nevertheless
  // put it back on the next frame, while "free", which has no keys, stays where the code moved it.
  a["held"].moveTo({50, 50});
  a["free"].moveTo({60, 60});
  ticks(1);
  EXPECT_EQ(a["held"].position().x, 10);
  EXPECT_EQ(a["held"].position().y, 0);
  EXPECT_EQ(a["late"].position().y, 10);
  EXPECT_EQ(a["free"].position().x, 60);
  // A key sets the whole pose and not just the x that it names, so the scale returns to 1 as well.
  a["held"].setScaleX(3);
  a["late"].remove();
  ticks(1);
  EXPECT_EQ(a["held"].scaleX(), 1);
  // The clip goes from 6 round to 1 and on to 2. Starting over does not bring back "late", which
  // the code removed.
  ticks(2);
  EXPECT_EQ(a.frame(), 2);
  EXPECT_EQ(a["held"].position().x, 5);
  EXPECT_FALSE(a["late"]);
}

// Lookup goes by the order in which children stand now, so raising one twin makes the name mean
// the other. A child kept aside is found only when none of that name is placed.
TEST_F(Clips, ANameFindsTheFirstChildFromTheBackThenOneKeptAside) {
  const Clip root = load(R"(<clip id="root" frames="2">
      <text name="twin">back</text><text name="twin">front</text>
      <text name="solo" frames="1" keep="1">kept</text><text name="solo" frames="2">placed</text></clip>)");
  EXPECT_EQ(root["twin"].text(), "back");
  root["twin"].bringToFront();
  EXPECT_EQ(root["twin"].text(), "front");
  root.stopAt(2);
  EXPECT_EQ(root["solo"].text(), "placed");
  root["solo"].remove();
  EXPECT_EQ(root["solo"].text(), "kept");
  EXPECT_FALSE(root["solo"].onShow());
}

// The table gives the root one frame for each row, and the same pet takes the new row's size
// without being made anew. Its area exists only on its frame 2, so a fresh pet on frame 1 would
// have no width. With the dog's size of 30 the width is 30 * 2 = 60.
TEST_F(Clips, ATableDrivenChildKeepsItsFrameFromRowToRow) {
  const Clip root = load(R"(
      <clip id="root"><each-frame table="pets"><place name="pet" use="pet" size="{size}"/></each-frame></clip>
      <clip id="pet" stopped="1"><param size="1"/><area frames="2" w="{size * 2}" h="1"/></clip>)");
  root["pet"].stopAt(2);
  root.stopAt(2);
  EXPECT_EQ(root["pet"].bounds().width(), 60);
}

// A stand-in for what is to come scatters none of its clips, not even those placed in it later, so that those after
// it scatter as they would without it.
TEST_F(Clips, AStandInLeavesTheScatteredFramesOfTheRestAsTheyWere) {
  const auto scattered = [&](std::string_view standIn) {
    const Clip root = load(fmt::format(R"(<clip id="root" frames="2" stopped="1">{}
                                            <place name="a" use="s"/><place name="b" use="s" frames="2"/></clip>
                                          <clip id="s" frames="97" scatter="1"/>
                                          <clip id="holder" frames="2" stopped="1">
                                            <place use="s" frames="1"/><place use="s" frames="2"/></clip>)",
                                       standIn));
    // Only the second load has a "next". Turning its holder to frame 2 puts one more scattering
    // clip on the stage before b comes, so a starting frame taken for it would shift the one that
    // b gets.
    if (root.places("next")) root["next"].stopAt(2);
    root.stopAt(2);
    return std::pair{root["a"].frame(), root["b"].frame()};
  };
  const auto alone = scattered("");
  // Were the two frames equal, the comparison below could pass without any scattering at all.
  EXPECT_NE(alone.first, alone.second);
  EXPECT_EQ(scattered(R"(<place name="next" use="holder" hidden="1" foreseen="1"/>)"), alone);
}

// Steps run in the order in which they were added, whichever clip they belong to, which is why a's
// step comes between the root's two.
TEST_F(Clips, StepsKeepTheirOrderAndEndWithTheirClip) {
  const Clip root = load(R"(<clip id="root"><place name="a" use="a"/></clip><clip id="a"/>)");
  const auto noting = [&](char mark) { return [this, mark] { log += mark; }; };
  // Replacing a step from within itself is allowed. The new one goes to the end of the list and
  // waits for the next tick: the first tick gives "1a2", the second "2L".
  root.addStep("first", [&] {
    log += '1';
    root.removeStep("first");
    root.addStep("first", noting('L'));
  });
  root["a"].addStep("own", noting('a'));
  root.addStep("second", noting('2'));
  // The name is already in use on this clip, so the later step is dropped and the earlier one
  // stays. An X in the log would show otherwise.
  root.addStep("second", noting('X'));
  stage->tick();
  // The step named "own" ends with its clip, without being removed by name.
  root["a"].remove();
  stage->tick();
  EXPECT_EQ(log, "1a22L");
}

// The pads are 60 wide, so "low" covers 20 to 80 and "high" 50 to 110, and at x = 70 they lie over
// each other. The third pad is frontmost but lets touches through.
TEST_F(Clips, TapsGoToTheTopmostAndBubble) {
  const Clip root = load(R"(<clip id="root">
      <place name="low" use="pad" x="50" y="50"/><place name="high" use="pad" x="80" y="50"/>
      <place use="pad" x="50" y="50" through="1"/></clip>
      <clip id="pad"><area name="area" w="60" h="60"/></clip>)");
  // Setting the handlers twice must not make them sound twice: the second one replaces the first.
  for (int twice = 0; twice < 2; ++twice) {
    root["low"].onRelease([this] { log += "low "; });
    root["high"].onPress([this] { log += "press "; });
    // Removes its own parent while the release is still on its way up. The parent's handler is
    // then skipped, so "gone" is not heard, but the root still hears the release.
    root["high"]["area"].onRelease([=] { root["high"].remove(); });
    root["high"].onRelease([this] { log += "gone "; });
    root.onRelease([this] { log += "root "; });
  }
  stage->press({70, 50});
  // A release goes to what lies under the point where the finger lifts, not to what was pressed,
  // and from there up to the root.
  stage->release({30, 50});
  EXPECT_EQ(std::exchange(log, ""), "press low root ");
  root["high"].hide();
  tap({70, 50});
  EXPECT_EQ(std::exchange(log, ""), "low root ");
  root["high"].show();
  tap({70, 50});
  EXPECT_EQ(log, "press root ");
}

// At scale 2 the nose is centred on 100 + 20 * 2 = 140 and reaches from 120 to 160, clear of the
// wall at 40 to 60. Mirrored, it is centred on 60 and reaches from 40 to 80, so they meet though
// the wall is hidden.
TEST_F(Clips, OverlapsGoThroughMirroringAndCountTheHidden) {
  const Clip root = load(R"(<clip id="root"><place name="a" use="a" x="100" scale="2"/>
      <area name="wall" x="50" w="20" h="20" hidden="1"/></clip>
      <clip id="a"><art name="nose" src="dots#dot" x="20"/></clip>)");
  EXPECT_FALSE(root["a"]["nose"].overlaps(root["wall"]));
  root["a"].setScaleX(-2);
  EXPECT_TRUE(root["a"]["nose"].overlaps(root["wall"]));
  EXPECT_DOUBLE_EQ(root["a"].bounds().left, 40);
}

TEST_F(Clips, APicturesBoxHugsItsCurvesAndLines) {
  const Clip root = load(R"(<clip id="root">
      <shape name="curve"><path d="M10 10q-1.6 9 0 18" stroke-width="2" fill="none"/></shape>
      <shape name="line"><path d="M100 200h10"/></shape></clip>)");
  // The curve goes only half as far as its control point: 10 - 1.6 / 2 = 9.2, less half the
  // stroke's width, makes 8.2. A box drawn around the control point would begin at 7.4.
  EXPECT_NEAR(root["curve"].bounds().left, 8.2, 0.1);
  // A level line has no height of its own, so its box comes from the stroke alone.
  EXPECT_NEAR(root["line"].bounds().top, 198, 1.5);
}

// The limit counts characters rather than bytes. Of the text typed, the line break is dropped and
// the b no longer fits after three characters, and a backspace takes away a whole character.
TEST_F(Clips, AFieldTakesWholeCharactersUpToItsLimit) {
  const Clip field = load(R"(<clip id="root"><text name="f" x="50" y="50" w="80" input="3" mask="1"/></clip>)")["f"];
  field.onEnter([this] { log += "enter"; });
  // Typing goes to the field that was tapped last, and none has been yet.
  stage->type("ignored");
  tap({50, 50});
  stage->type("a\n海ëb");
  EXPECT_EQ(field.text(), "a海ë");
  stage->backspace();
  Scene scene;
  addToScene(*stage, scene);
  // The mask changes only what is drawn, one dot for each character. The field's text stays
  // readable to the code.
  EXPECT_EQ(scene.at(0).text, "••");
  // Enter also ends the typing, so the "z" after it goes nowhere.
  stage->enter();
  stage->type("z");
  EXPECT_EQ(field.text() + log, "a海enter");
}

// A caption with slots shows nothing until it is given values, not even its fixed part, unless it
// has an initial text. Slots also work when the caption reaches the text through a clip's
// parameter.
TEST_F(Clips, ACaptionsSlotsTakeTheGamesValuesAsTheyStand) {
  const Clip root = load(R"(<clip id="root">
      <text name="hp" w="100">HP:{}</text>
      <text name="rank" w="100" initial="#1">#{}</text>
      <place name="badge" use="badge" caption="Lv.{}/{}"/>
      <text name="result" w="100">Won! | Lost by {}</text></clip>
      <clip id="badge"><param caption=""/><text name="t" w="100">{caption}</text></clip>)");
  EXPECT_EQ(root["hp"].text() + root["rank"].text(), "#1");
  root["hp"].setValues(120);
  root["badge"]["t"].setValues(3, std::string("9"));
  // Forms are separated by a bar and counted from 1, and the spaces around the bar are not shown.
  root["result"].setForm(2, 4);
  EXPECT_EQ(root["hp"].text() + root["badge"]["t"].text() + root["result"].text(), "HP:120Lv.3/9Lost by 4");
  root["result"].setForm(1);
  EXPECT_EQ(root["result"].text(), "Won!");
  // A player's name is never read as slots or formulas, and the form outlives it.
  root["hp"].setValues("{} {x+1} {");
  EXPECT_EQ(root["hp"].text(), "HP:{} {x+1} {");
  root["hp"].setValues(7);
  EXPECT_EQ(root["hp"].text(), "HP:7");
  EXPECT_TRUE(stage->typos().empty());
}

// A wrong number of values or a form that does not exist must not stop the game. The text shows as
// much as it can: missing values leave their slots empty, surplus ones are ignored, and an unknown
// form shows nothing.
TEST_F(Clips, ValuesThatDoNotFitTheCaptionAreATypo) {
  const Clip root = load(R"(<clip id="root"><text name="hp" w="100">HP:{}</text>
      <text name="plain" w="100">Hello</text><text name="result" w="100">Won!|Lost by {}</text></clip>)");
  struct Case {
    std::string text;
    std::function<void(const Clip&)> fill;
    std::string shown;
  };
  const std::vector<Case> cases{{"hp", [](const Clip& text) { text.setValues(); }, "HP:"},
                                {"hp", [](const Clip& text) { text.setValues(1, 2); }, "HP:1"},
                                {"result", [](const Clip& text) { text.setForm(3, 1); }, ""},
                                {"result", [](const Clip& text) { text.setForm(0); }, ""},
                                {"plain", [](const Clip& text) { text.setValues(1); }, "Hello"}};
  std::size_t typos = 0;
  for (const auto& [text, fill, shown] : cases) {
    fill(root[text]);
    EXPECT_EQ(root[text].text(), shown);
    // Counting up by one for each case shows that a mistake is noted exactly once.
    EXPECT_EQ(stage->typos().size(), ++typos) << shown;
  }
}

TEST_F(Clips, AMistakeIsToldWithItsFileAndLine) {
  for (const auto& [element, reason] :
       std::vector<std::pair<std::string, std::string>>{{R"(<place use="ghost"/>)", "no clip \"ghost\""},
                                                        {R"(<place use="root"/>)", "places itself"},
                                                        {R"(<include use="root"/>)", "includes itself"},
                                                        {R"(<art src="dots#blot"/>)", "no picture"},
                                                        {R"(<art src="spots"/>)", "spots.svg is missing"},
                                                        {R"(<art src="dots#dot" paint="main:mauve"/>)", "no colour"},
                                                        {R"(<area w="{wide}" h="1"/>)", "has no value"},
                                                        {R"(<area w="1" h="1" colour="red"/>)", "no attribute"},
                                                        {R"(<frame at="1" play="later"/>)", "no frame \"later\""},
                                                        {R"(<frame at="1" play="1"/>)", "straight back"},
                                                        {R"(<key at="1" elbow="r:5"/>)", "no group"},
                                                        {R"(<param size="2" r="1"/>)", "reads that itself"},
                                                        {R"(<area w=1/>)", "malformed"}}) {
    try {
      load(fmt::format("<clip id=\"root\">\n\n{}\n</clip>", element));
      ADD_FAILURE() << element;
    } catch (const AssetError& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find("test.xml:3: "), std::string::npos) << message;
      EXPECT_NE(message.find(reason), std::string::npos) << message;
    }
  }
}

// Clips are built by several threads at once: each is still built once for each set of parameters, and shared.
TEST_F(Clips, AClipPlacedFromManyPlacesIsBuiltOnceForEachSetOfParameters) {
  // The remainders give n the values 0, 1 and 2, and an inner clip is n + 1 wide. So its width
  // tells which parameters it was built with, and it is reached both straight from the root and
  // through the outer clips.
  load(R"(<clip id="root"><repeat count="40"><place use="outer" n="{i % 3}"/><place use="inner" n="{i % 3}"/></repeat>
          </clip>
          <clip id="outer"><param n="0"/><repeat count="30"><place use="inner" n="{n}"/></repeat></clip>
          <clip id="inner"><param n="0"/><area w="{n + 1}" h="1"/></clip>)");
  std::map<double, std::set<const ClipDef*>> inners;
  const auto gather = [&](const ClipDef& clip) {
    for (const Placement& placed : clip.placements) {
      // The root and the outer clips place nothing but clips. With anything else among their
      // placements, std::get would throw here.
      const ClipDef* inner = std::get<const ClipDef*>(placed.content);
      if (inner->id == "inner") inners[std::get<Rect>(inner->placements.front().content).width()].insert(inner);
    }
  };
  const ClipDef& root = assets->clip("root");
  gather(root);
  for (const Placement& placed : root.placements) {
    if (const ClipDef* outer = std::get<const ClipDef*>(placed.content); outer->id == "outer") gather(*outer);
  }
  ASSERT_EQ(inners.size(), 3);
  // A set keeps different addresses only, so a size of 1 means that all placements of that width
  // share one clip.
  for (const auto& [width, clips] : inners) EXPECT_EQ(clips.size(), 1) << width;
}

// However the building is shared out, clips that place each other are a mistake, and not a wait without end.
TEST_F(Clips, ClipsThatPlaceEachOtherAreAMistake) {
  // How the threads share the work differs from run to run, so one attempt proves little. The root
  // asks for both a and b, so that two threads may each be building one of them and need the
  // other.
  for (int attempt = 0; attempt < 20; ++attempt) {
    try {
      load(R"(<clip id="root"><repeat count="8"><place use="a"/><place use="b"/></repeat></clip>
              <clip id="a"><repeat count="5"><place use="b"/></repeat></clip>
              <clip id="b"><area w="1" h="1"/><place use="a"/></clip>)");
      ADD_FAILURE();
    } catch (const AssetError& error) {
      EXPECT_NE(std::string(error.what()).find("places itself"), std::string::npos) << error.what();
    }
  }
}

// Mistakes in several clips at once, while the clips that they place are still being built: the first is told, and the
// building stops in good order.
TEST_F(Clips, MistakesInClipsBuiltAtOnceAreTold) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    try {
      // The different values of n make every a, b and c a clip of its own, which gives the threads
      // plenty to build. The wrong attribute stands after the places in a, so their building may
      // be under way when it is found.
      load(R"(<clip id="root"><repeat count="8"><place use="a" n="{i}"/></repeat></clip>
              <clip id="a"><param n="0"/><repeat count="6"><place use="b" n="{n * 10 + i}"/></repeat>
                <area w="1" h="1" colour="red"/></clip>
              <clip id="b"><param n="0"/><repeat count="6"><place use="c" n="{n * 10 + i}"/></repeat></clip>
              <clip id="c"><param n="0"/><area w="{n + 1}" h="1"/></clip>)");
      ADD_FAILURE();
    } catch (const AssetError& error) {
      EXPECT_NE(std::string(error.what()).find("no attribute"), std::string::npos) << error.what();
    }
  }
}

// A tint of 0.7 leaves 0.3 of the circle's blue and adds 0.7 of red. The dot is half opaque in its
// file and is placed at an alpha of 0.5, which leaves 0.5 * 0.5 = 0.25 of green over black.
TEST_F(Clips, ATintMixesItsColourInAndAlphaIsNotAppliedTwice) {
  load(R"(<clip id="root">
      <shape><rect width="480" height="800" fill="#000" stroke="none"/></shape>
      <shape x="20" y="20" tint="#ff0000 0.7"><circle r="10" fill="#00f" stroke="none"/></shape>
      <art src="dots#dot" x="60" y="20" paint="main:#00ff00" alpha="0.5"/></clip>)");
  Scene scene;
  addToScene(*stage, scene);
  Offscreen screen(1);
  screen.draw(scene);
  const Bitmap drawn = screen.pixels();
  // Reads the row at y = 20, through the middle of both pictures. A shift of 16 gives red, 8 gives
  // green and 0 gives blue.
  const auto channel = [&](int x, int shift) { return drawn.pixels.at(20 * drawn.width + x) >> shift & 0xff; };
  EXPECT_NEAR(channel(20, 16), 0.7 * 255, 2);
  EXPECT_NEAR(channel(20, 0), 0.3 * 255, 2);
  EXPECT_NEAR(channel(60, 8), 0.25 * 255, 2);
}

// A button, or a group marked as one, sinks onto its foot and darkens while the finger that pressed it is over it, in
// the drawing alone: what the code and a release see stays as it was.
TEST_F(Clips, AButtonLooksPressedOnlyWhileTheFingerThatPressedItIsOverIt) {
  const Clip root = load(R"(<clip id="root">
      <area name="floor" x="240" y="400" w="480" h="800"/>
      <place name="key" use="key" x="100" y="100"/>
      <group button="1" x="300" y="300"><area name="row" w="200" h="40"/><art src="dots#dot" x="80"/></group></clip>
      <clip id="key" frames="2" stopped="1" button="1"><art src="dots#dot"/><area name="pad" w="60" h="60"/></clip>)");
  root["key"].onRelease([this] { log += "key "; });
  // The handler does nothing but must be there: a button that hears no release does not look
  // pressed.
  root["row"].onRelease([] {});
  struct Look {
    Matrix toStage;
    double light;
  };
  // The dot of the key, then the dot of the row.
  const auto looks = [&] {
    Scene scene;
    addToScene(*stage, scene);
    std::vector<Look> found;
    for (const Sprite& sprite : scene) found.push_back({sprite.toStage, sprite.light});
    return found;
  };
  // Springing back takes some frames, so these ticks let it finish before the look is compared.
  const auto settled = [&] {
    for (int frame = 0; frame < 10; ++frame) stage->tick();
    return looks();
  };
  // Compares exactly, since a button at rest must return to its very place and not merely close to
  // it.
  const auto same = [](const Look& a, const Look& b) {
    const Matrix &p = a.toStage, &q = b.toStage;
    return p.a == q.a && p.b == q.b && p.c == q.c && p.d == q.d && p.tx == q.tx && p.ty == q.ty && a.light == b.light;
  };
  // Pressed means darker and less tall, with the foot where it was. The foot is given from the
  // button's own middle: 30 for the pad of height 60, and 20 for the row of height 40.
  const auto pressedIn = [](const Look& pressed, const Look& rest, double foot) {
    const Point atRest = rest.toStage * Point{0, foot}, sunk = pressed.toStage * Point{0, foot};
    return pressed.light < 1 && pressed.toStage.d < rest.toStage.d && std::abs(sunk.y - atRest.y) < 1e-9;
  };
  const std::vector<Look> rest = looks();
  ASSERT_EQ(rest.size(), 2U);
  const Rect keyBox = root["key"].bounds();

  stage->press({100, 100});
  EXPECT_TRUE(pressedIn(looks()[0], rest[0], 30)) << "the key sinks onto the foot of its pad";
  EXPECT_TRUE(same(looks()[1], rest[1]));
  EXPECT_EQ(root["key"].frame(), 1);
  EXPECT_EQ(root["key"].position().y, 100);
  EXPECT_EQ(root["key"].bounds().top, keyBox.top);
  EXPECT_EQ(stage->hitTest({100, 129}).node(), root["key"]["pad"].node());

  stage->slide({240, 600});
  EXPECT_FALSE(stage->heldButton());
  EXPECT_TRUE(same(settled()[0], rest[0])) << "slid off, it is let go";
  stage->slide({110, 90});
  EXPECT_TRUE(pressedIn(looks()[0], rest[0], 30)) << "slid back, it is held again";
  stage->release({110, 90});
  EXPECT_EQ(log, "key ");
  EXPECT_TRUE(same(settled()[0], rest[0]));

  // A finger that pressed elsewhere holds nothing that it slides onto.
  stage->press({240, 600});
  stage->slide({100, 100});
  EXPECT_FALSE(stage->heldButton());
  stage->release({240, 600});

  // A group sinks with all that it carries, whatever part the finger is on.
  stage->press({220, 300});
  // The finger is near the left end of the row and the dot near the right, at 380, yet the dot
  // sinks.
  EXPECT_TRUE(pressedIn(looks()[1], rest[1], 20));
  EXPECT_TRUE(same(looks()[0], rest[0]));
  stage->letGo();
  EXPECT_FALSE(stage->heldButton());
}

// A press that the release misses comes to nothing: what it went to, and what holds that, are told so, except what
// the release reaches too; a lift that this stage never sees, or a second press, ends it the same way.
TEST_F(Clips, APressThatTheReleaseMissesIsCancelledUpToWhatTheReleaseReaches) {
  const Clip root = load(R"(<clip id="root"><place name="a" use="pad" x="50" y="50"/>
      <place name="b" use="pad" x="150" y="50"/></clip>
      <clip id="pad"><area name="left" x="-15" w="30" h="60"/><area name="right" x="15" w="30" h="60"/></clip>)");
  for (const char* name : {"a", "b"}) {
    root[name].onCancel([this, name] { log += fmt::format("{} off ", name); });
    root[name]["left"].onCancel([this, name] { log += fmt::format("{}.left off ", name); });
    root[name].onRelease([this, name] { log += fmt::format("{} up ", name); });
  }
  root.onCancel([this] { log += "root off "; });
  // The pads' left and right halves meet at x = 50 and x = 150. The root is told of a cancel only
  // in the last slide: a lift on bare stage still reaches it, but one at x = -10 is off the stage
  // and reaches nothing.
  const struct {
    Point from, to;
    std::string_view heard;
  } slides[] = {
      {{40, 50}, {40, 50}, "a up "},
      {{40, 50}, {60, 50}, "a.left off a up "},
      {{60, 50}, {40, 50}, "a up "},
      {{40, 50}, {150, 50}, "a.left off a off b up "},
      {{40, 50}, {300, 500}, "a.left off a off "},
      {{40, 50}, {-10, 50}, "a.left off a off root off "},
  };
  for (const auto& slide : slides) {
    stage->press(slide.from);
    stage->release(slide.to);
    EXPECT_EQ(std::exchange(log, ""), slide.heard) << slide.to.x << " " << slide.to.y;
  }
  stage->press({40, 50});
  stage->letGo();
  // The press has already ended, so a second call tells nobody anything.
  stage->letGo();
  EXPECT_EQ(std::exchange(log, ""), "a.left off a off root off ");
  stage->press({140, 50});
  // Pressing elsewhere ends the press on b first, right up to the root, because no release of it
  // was seen. Only then does the tap on a count.
  tap({40, 50});
  EXPECT_EQ(std::exchange(log, ""), "b.left off b off root off a up ");

  // A key whose pressed frame takes away the area that the finger touched is still told.
  const Clip key = load(R"(<clip id="root"><place name="key" use="key" x="50" y="50"/></clip>
      <clip id="key" frames="2" stopped="1"><area frames="1" w="40" h="40"/><area frames="2" w="40" h="40"/></clip>)")
      ["key"];
  // Frame 2 has an area of its own, so by the time the finger lifts, the one that it touched no
  // longer exists.
  key.onPress([key] { key.stopAt(2); });
  key.onCancel([this] { log += "key off "; });
  key.onRelease([this] { log += "key up "; });
  stage->press({50, 50});
  stage->release({300, 300});
  // The key is still on frame 2, so this press and its release meet the same area and nothing is
  // cancelled.
  stage->press({50, 50});
  stage->release({50, 50});
  EXPECT_EQ(log, "key off key up ");
}

// A tap area that names the art that it lies over presses that art: it sinks and darkens with the finger on the area,
// and springs back when the finger slides off.
TEST_F(Clips, ATapAreaPressesTheArtThatItNames) {
  // The faces let touches through, so the finger meets the area alone. The path "faces.face" leads
  // down to one child, and the second dot, outside it, shows that the rest of the clip is left
  // alone.
  const Clip root = load(R"(<clip id="root"><place name="faces" use="faces" through="1"/>
      <area name="keybt" x="90" y="90" w="40" h="40" presses="faces.face"/></clip>
      <clip id="faces"><place name="face" use="face"/><art src="dots#dot" x="200"/></clip>
      <clip id="face"><art src="dots#dot"/></clip>)");
  root["keybt"].onRelease([] {});
  const auto lights = [&] {
    Scene scene;
    addToScene(*stage, scene);
    std::vector<double> found;
    for (const Sprite& sprite : scene) found.push_back(sprite.light);
    return found;
  };
  ASSERT_EQ(lights(), (std::vector<double>{1, 1}));
  stage->press({90, 90});
  EXPECT_EQ(stage->heldButton().node(), root["keybt"].node());
  const std::vector<double> held = lights();
  EXPECT_LT(held[0], 1) << "the face under the area";
  EXPECT_EQ(held[1], 1) << "the rest of its clip";
  stage->slide({300, 300});
  for (int frame = 0; frame < 10; ++frame) stage->tick();
  EXPECT_EQ(lights(), (std::vector<double>{1, 1}));
  EXPECT_TRUE(stage->typos().empty());
}

// Pressed is drawn only for a touch that will work: not on a picture that takes no taps here though it is a button
// elsewhere, and not on a key whose code leaves it on its up frame for a press that it will ignore. A mark drawn over
// a button sinks with it.
TEST_F(Clips, OnlyATouchThatWillWorkLooksPressed) {
  const Clip root = load(R"(<clip id="root"><place name="picture" use="tile" x="100" y="100"/>
      <place name="cell" use="tile" x="200" y="100"/><place name="tick" use="mark" x="200" y="100" through="1" rides="cell"/>
      <place name="faces" use="faces" x="100" y="300" through="1"/>
      <area name="keybt" x="100" y="300" w="40" h="40" presses="faces.face"/></clip>
      <clip id="tile" button="1"><art src="dots#dot"/></clip>
      <clip id="mark"><art src="dots#dot"/></clip>
      <clip id="faces"><place name="face" use="face"/></clip>
      <clip id="face" frames="2" stopped="1" held="2"><art src="dots#dot"/></clip>)");
  // This handler is all that sets the cell apart from the picture, which is the same button clip
  // with nobody listening.
  root["cell"].onRelease([] {});
  bool ignoring = true;
  const Clip face = root["faces"]["face"];
  // The face is marked held="2", so it counts as pressed only if this handler has turned it to
  // frame 2. While presses are ignored it stays on frame 1, and the area is then not held either.
  root["keybt"].onPress([&] {
    if (!ignoring) face.stopAt(2);
  });
  root["keybt"].onRelease([&] { face.stopAt(1); });
  // The picture, the cell, its tick and the key's face.
  const auto looks = [&] {
    Scene scene;
    addToScene(*stage, scene);
    return scene;
  };
  const auto lights = [&] {
    std::vector<double> found;
    for (const Sprite& sprite : looks()) found.push_back(sprite.light);
    return found;
  };
  const auto settle = [&] {
    for (int frame = 0; frame < 10; ++frame) stage->tick();
  };
  ASSERT_EQ(lights(), (std::vector<double>{1, 1, 1, 1}));

  stage->press({100, 100});
  EXPECT_FALSE(stage->heldButton()) << "nothing here hears a release";
  EXPECT_EQ(lights(), (std::vector<double>{1, 1, 1, 1}));
  stage->release({100, 100});

  stage->press({200, 100});
  EXPECT_EQ(stage->heldButton().node(), root["cell"].node());
  const Scene held = looks();
  EXPECT_LT(held[1].light, 1);
  EXPECT_EQ(held[2].light, held[1].light) << "the tick darkens with its cell";
  const Matrix &cell = held[1].toStage, &tick = held[2].toStage;
  // The tick and the cell are placed at the same point, so riding along means having the same
  // matrix.
  for (const auto& [a, b] : {std::pair{cell.a, tick.a}, {cell.d, tick.d}, {cell.tx, tick.tx}, {cell.ty, tick.ty}}) {
    EXPECT_NEAR(a, b, 1e-9) << "and sinks with it";
  }
  EXPECT_EQ(held[3].light, 1);
  stage->release({200, 100});
  settle();

  for (const bool ignored : {true, false}) {
    ignoring = ignored;
    stage->press({100, 300});
    EXPECT_EQ(bool(stage->heldButton()), !ignored);
    EXPECT_EQ(lights()[3] < 1, !ignored);
    stage->release({100, 300});
    EXPECT_EQ(face.frame(), 1);
    settle();
  }
  EXPECT_EQ(lights(), (std::vector<double>{1, 1, 1, 1}));
  EXPECT_TRUE(stage->typos().empty());
}

// A button that its code says does nothing in this state stays up under the finger, and so does all that its clip
// holds; the touch still reaches its handlers, which decide as they always did.
TEST_F(Clips, AButtonThatWouldDoNothingNowStaysUp) {
  // The corner is a button within a button, and is held up by the condition on the tab although it
  // has none itself.
  const Clip root = load(R"(<clip id="root"><place name="tab" use="tab" x="100" y="100"/></clip>
      <clip id="tab" button="1"><art src="dots#dot"/><place name="corner" use="corner" x="20"/></clip>
      <clip id="corner" button="1"><art src="dots#dot"/></clip>)");
  bool shown = true;
  int releases = 0;
  root["tab"].onRelease([&] { ++releases; });
  root["tab"].pressableWhile([&] { return !shown; });
  for (const bool isShown : {true, false}) {
    shown = isShown;
    // The first point meets the tab's own dot and the second the corner's, which spans 110 to 130.
    for (const Point at : {Point{100, 100}, Point{120, 100}}) {
      stage->press(at);
      EXPECT_EQ(bool(stage->heldButton()), !isShown) << at.x;
      stage->release(at);
    }
  }
  // Two states with two points each: the release reached the tab even when it did not look
  // pressed.
  EXPECT_EQ(releases, 4);
  stage->press({100, 100});
  shown = true;  // as another finger's tap may have made it
  EXPECT_FALSE(stage->heldButton()) << "asked at every look";
  stage->release({100, 100});
}

}  // namespace
}  // namespace solvane
