/*
 * Plays one scene of the script and then moves on to the battle or home. A tap raises the line
 * number and sets `updatechat`; the frame step sees that flag, reads the line from the script into
 * the record and draws the record. Running past the last line, or skipping, plays a fade whose cue
 * sets `gobattle`, and the step then leaves. Both ways out therefore pass through `leave`, where
 * the scene's part decides the destination.
 */
#include "cutscene/cutscene.h"

#include <array>

#include "app/figure.h"
#include "cutscene/script.h"

namespace solvane {
namespace {

// The frames of `bgx`.
constexpr Whole dayBackdrop = 1, bossBackdrop = 3;
constexpr std::array bossStages{Whole{50}, Whole{75}, Whole{100}, Whole{125}};

// The dialogue box's looks: the second, for challenges whose teams are drawn as figures.
constexpr Whole portraitBox = 1, figureBox = 2;
constexpr Whole lastFigureChallenge = 12;

constexpr Whole fadeStart = 2, enteringFade = 4, leavingFade = 3;

// What each expression code plays, from `still` (1) to `ok` (5).
constexpr std::array<std::string_view, 5> rigLabels{"still", "happy", "shy", "mad", "ok"};
constexpr std::array<std::string_view, 5> guideLabels{"normal", "happy", "sad", "angry", "ok"};
constexpr std::array<Face, 5> portraitFaces{Face::neutral, Face::happy, Face::shy, Face::mad, Face::neutral};

// Guards the three five-entry tables above: "keep" (0) and "big" (6) have no entry in them.
bool isExpression(Whole code) { return code >= Expression::still && code <= Expression::ok; }

class Cutscene : public Feature {
public:
  explicit Cutscene(Game& owner)
      : Feature(owner), script_(SceneScript::read(game.platform.assets.folder() / "script")) {
    game.addScreen("cutscene", Screen::storybattle, [this] { setUp(); });
    game.onCue("cutsceneFaded", [this](const Clip&) { rec.gobattle = yes; });
  }

private:
  void setUp() {
    root["fademe"].playFrom(enteringFade);
    root["bgx"].stopAt(dayBackdrop);
    game.jukebox.changeTune(shopmusicx);
    if (std::ranges::find(bossStages, rec.playstage) != bossStages.end()) root["bgx"].stopAt(bossBackdrop);
    const Clip box = root["chatbox"];
    box["questx"].setText(rec.storytitle);

    rec.chats = 1;
    rec.maxchat = 3;
    rec.chatn = "Name";
    rec.chatm = "Hello";
    rec.updatechat = yes;
    rec.chatchar = 1;
    rec.chatani = Expression::still;
    rec.gobattle = no;
    rec.chatdir = Facing::mirrored;
    // Noted once, because `showLine` negates the figure's scale to mirror it; working from the
    // current scale would flip it back on the next mirrored line.
    rec.scalechib = root["charchibi"].scaleX();
    box.stopAt(rec.gamemode == Mode::challenge && rec.playstage <= lastFigureChallenge ? figureBox : portraitBox);

    root["cutbt"].onRelease([this] { cutbtx(); });
    root["skipcutscenebt"].onRelease([this] { skipcutscenebtx(); });
    root.addStep("cutsceneloop", [this] { cutsceneloop(); });
    // The ad banner is never shown to anyone, so there is none to hide here.
  }

  void cutbtx() {
    game.click();
    ++rec.chats;
    rec.updatechat = yes;
  }

  void skipcutscenebtx() {
    game.click();
    root["cutfade"].playFrom(fadeStart);
  }

  void cutsceneloop() {
    if (rec.mapx != Screen::storybattle) return;
    // Left by some other way (a jump from outside): the story battle, which shares the number, is not ours to draw on.
    if (root.label() != "cutscene") return root.removeStep("cutsceneloop");
    // The text and pictures are set once for each line, so that a running animation is not
    // restarted on every frame.
    if (rec.updatechat == yes) {
      readLine();
      if (rec.chats <= rec.maxchat)
        showLine();
      else
        root["cutfade"].playFrom(fadeStart);
      rec.updatechat = no;
    }
    if (rec.gobattle == yes) leave();
  }

  void readLine() {
    const SceneKey key{rec.gamemode, rec.playstage, rec.winner};
    // Set anew before each line, so in a stage with its own backdrop a line's backdrop lasts for
    // that line alone. Without one, it stays until another line changes it.
    if (const auto backdrop = script_.stageBackdrop(key.mode, key.stage)) root["bgx"].stopAt(*backdrop);
    if (!SceneScript::exists(key)) return;
    const auto& lines = script_.lines(key);
    rec.maxchat = static_cast<Whole>(lines.size());
    // One past the end is the normal way to finish: the record keeps the last line while
    // `cutsceneloop` starts the fade.
    if (rec.chats < 1 || rec.chats > rec.maxchat) return;
    const ScriptLine& line = lines[static_cast<std::size_t>(rec.chats - 1)];
    if (line.backdrop) root["bgx"].stopAt(*line.backdrop);
    rec.chatn = line.name;
    rec.chatchar = line.speaker;
    rec.chatani = line.expression;
    rec.chatdir = line.facing;
    rec.chatm = withPlayerName(line.text, rec.namex);
  }

  void showLine() {
    const Clip box = root["chatbox"];
    box["namex"].setText(rec.chatn);
    box["nametag"].setVisible(!rec.chatn.empty());  // nobody's line has no name to carry
    box["tb"].setText(rec.chatm);
    const Clip figure = root["charchibi"], portrait = root["portrait"], guide = root["guidechar"];
    const Whole id = rec.chatchar, code = rec.chatani;
    // Codes start at 1 and the tables at 0. Call it only after `isExpression`, as it does not
    // check the range itself.
    const auto label = [code](const auto& labels) { return labels[static_cast<std::size_t>(code - 1)]; };

    // The speaker's number picks which of the three pictures is shown; each branch hides the
    // others, since the line before may have used them.
    if (id == Speaker::nobody) {
      for (const Clip& picture : {figure, portrait, guide}) picture.hide();
    } else if (id >= 1 && id <= Speaker::lastFigure) {
      guide.hide();
      portrait.hide();
      figure.show();
      figure.setScaleX(rec.chatdir == Facing::mirrored ? -rec.scalechib : rec.scalechib);
      // With "keep" neither this nor the next line applies, and the figure goes on with what it
      // was playing.
      if (isExpression(code)) figure["char"].playFrom(label(rigLabels));
      if (code == Expression::big) figure["char"].stopAt("big");
      drawfigure(rec, figure, id, chosenLook(rec, id));
    } else if (id >= Speaker::firstPortrait && id <= Speaker::lastPortrait) {
      guide.hide();
      figure.hide();
      portrait.show();
      const Clip picture = portrait["portrait"];
      // The first portrait speaker is on frame 1, and the rest follow by number.
      picture.stopAt(id - Speaker::firstPortrait + 1);
      if (isExpression(code)) {
        portrait.playFrom(label(rigLabels));
        picture["portrait"].stopAt(static_cast<Whole>(label(portraitFaces)));
      }
    } else if (id == Speaker::guide) {
      guide.show();
      figure.hide();
      portrait.hide();
      if (isExpression(code)) guide.playFrom(label(guideLabels));
    }
  }

  // A scene before the fight leads to the battle; one after it leads home, with `backx` set to the
  // mode menu. The second way also puts `winner` back to "before", or the next cutscene would look
  // up an "after" scene.
  void leave() {
    if (rec.winner == ScenePart::before) {
      rec.musicplay = yes;
      root["fademe"].playFrom(leavingFade);
      game.jump("storybattle");
      rec.gobattle = no;
    } else {
      rec.backx = Forward::modeMenu;
      rec.musicplay = yes;
      rec.exitmap = Exit::none;
      root["fademe"].playFrom(leavingFade);
      rec.battlestart = no;
      rec.gobattle = no;
      rec.winner = ScenePart::before;
      game.jump("home");
    }
    root.removeStep("cutsceneloop");
  }

  SceneScript script_;
};

}  // namespace

void addCutscene(Game& game) { game.add<Cutscene>(); }

}  // namespace solvane
