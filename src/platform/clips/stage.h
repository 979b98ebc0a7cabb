// A tree of clips with its clock and its input. It draws nothing: see display/scene.h for that.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clips/clip.h"
#include "platform/clips/definition.h"
#include "platform/clips/steps.h"

namespace solvane {

class Stage {
public:
  // A stage that only shows clips, with no game behind them, ignores their cues.
  enum class Cues { answered, ignored };

  explicit Stage(const ClipDef& root, Cues cues = Cues::answered);
  Stage(const Stage&) = delete;
  Stage& operator=(const Stage&) = delete;
  ~Stage() = default;

  Clip root() const { return Clip(root_.get()); }
  Steps& steps() { return steps_; }

  // One frame: every playing clip moves on, the steps run, then the clips that moved carry out their actions.
  void tick();
  int64_t clock() const { return clock_; }

  // What the `cue` and `sound` of a frame's action mean. A cue's handler is given the clip that reached it.
  void onCue(std::string_view name, std::function<void(Clip)> handler);
  bool answers(std::string_view cue) const { return cues_.contains(cue); }
  void onSound(std::function<void(std::string_view)> handler) { soundHandler_ = std::move(handler); }

  // A release goes to whatever is under the finger then. On the way the finger may slide: that sends no event, but
  // the button that it pressed is held down only while the finger is over it. What the press went to and the release
  // misses is told that the press came to nothing there.
  void press(Point at);
  void slide(Point at);
  void release(Point at);
  // The finger was lifted somewhere that this stage does not get the release: nothing here is held any longer, and
  // the press came to nothing.
  void letGo();
  Point pointer() const { return pointer_; }
  // The button that the finger pressed, while a release would reach it and be heard there: what shows pressed is
  // what this touch will work. A key that shows its own held frame is held only while it shows it.
  Clip heldButton() const;

  // The picture, area or input field that a finger at this point would touch. With `open`, as if that clip, what it
  // holds and what holds it took taps, as a clip that takes none is still there to be touched.
  Clip hitTest(Point at, const Clip& open = {}) const;

  // Typing goes to the input field with the focus, while that is on show.
  void focus(const Clip& field) { focused_ = field; }
  Clip focused() const;
  void type(std::string_view text);
  void backspace();
  void enter();

  // Names, labels and cues that were asked for and do not exist. Any of these is a fault in the game.
  const std::set<std::string>& typos() const { return typos_; }
  void reportTypo(std::string what);

  // For the nodes.
  void cue(std::string_view name, const Clip& clip);
  void sound(std::string_view name) const;
  int scatteredFrame(const ClipDef& clip);
  // Something was made or removed, sent to another frame, or started or stopped playing.
  void edited() { ++edits_; }
  int64_t edits() const { return edits_; }

private:
  // To the target and all that holds it.
  void dispatch(Event event, const Clip& target);
  // To what the press went to and all that held it then, from the innermost out, up to what also holds `reached`.
  void cancelPress(const Node* reached);
  static void deliver(Event event, std::span<const Clip> way);
  // The button wobbles back, with the art that it presses.
  static void springBack(Node& button, int64_t clock);

  bool ignoresCues_;
  int64_t clock_ = 0;
  Steps steps_;
  // The clips that a tick moves on, in the order of the tree, kept from one tick to the next while none starts,
  // stops, comes or goes.
  std::vector<std::shared_ptr<Node>> playing_;
  int64_t edits_ = 0;
  std::map<std::string, std::function<void(Clip)>, std::less<>> cues_;
  std::function<void(std::string_view)> soundHandler_;
  std::set<std::string> typos_;
  std::minstd_rand decoration_;  // apart from the dice of the rules
  Point pointer_;
  bool fingerDown_ = false;
  std::vector<Clip> pressedWay_;  // what the finger touched when it went down, and all that held it
  Clip pressedButton_, focused_;
  Placement rootPlacement_;
  std::shared_ptr<Node> root_;
};

}  // namespace solvane
