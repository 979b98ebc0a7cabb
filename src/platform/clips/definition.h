// A clip as its file defines it: what stands on each frame, how it moves, and what happens there.
// Definitions never change; the Node is the living copy on the stage.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/geometry.h"

namespace solvane {

class Picture;
struct ClipDef;

enum class Ease { inOut, linear, in, out, back, bounce, step };

// How far along a tween is when a fraction `t` of its time has passed.
double eased(Ease ease, double t);

struct Key {
  int frame = 1;
  Ease ease = Ease::inOut;  // of the way to this key
  Pose pose;
};

// Endless decorative movement, by the stage's clock.
struct Motion {
  Pose amount{0, 0, 0, 0, 0, 0};
  double period = 0;  // frames
  double phase = 0;   // fraction of the period
};

enum class Flourish { none, pop, fade, rise, drop };

struct Entrance {
  Flourish flourish = Flourish::none;
  double delay = 0;  // frames
};

struct TextStyle {
  std::string font;
  double size = 16, weight = 700;
  Colour colour, outline;
  double edge = 0;  // width of the outline
  double drop = 0;  // how far the outline reaches below, as a lip
};

struct TextBox {
  TextStyle style;
  std::string caption;
  // A caption that the game completes: its forms, separated by "|" in the file, each with slots "{}" for values.
  std::vector<std::string> forms;
  double width = 0;            // 0: as wide as the text
  double height = 0;           // 0: one line
  Point anchor;                // where in the box its position is, from (0, 0) top left to (1, 1)
  std::size_t inputLimit = 0;  // characters; 0 for text that cannot be typed in
  bool masked = false;

  Rect bounds() const;
};

struct Group {};

// Names an element of a clip file. On whatever frames a slot is filled, it is one and the same child.
using Slot = uint64_t;

struct Placement {
  Slot slot = 0;
  Slot group = 0;  // the group that it follows, or 0
  bool through = false, onTop = false, hidden = false, keep = false, additive = false;
  bool button = false;  // a group that squashes under the finger, with all that moves with it
  // Stands, hidden, for what is to be shown: foreseen from the start, and with no scattered frames of its own, so
  // that it leaves the decoration of all else as it would be without it.
  bool foreseen = false;
  bool zooms = false;  // its keys change its scale
  std::vector<std::string> names;
  // Clip files place tens of thousands of things, few of them texts, waving, drifting or cropped: what only those
  // have is held apart, which keeps two placements to the block of the deque that holds them.
  std::variant<Group, const ClipDef*, const Picture*, std::unique_ptr<const TextBox>, Rect> content;
  int startFrame = 0;  // where a placed clip is stopped at first, or 0
  Pose pose;
  std::vector<Key> keys;
  Entrance entrance;
  std::unique_ptr<const Motion> wave, drift;
  std::unique_ptr<const Rect> crop;
  // A button whose look is drawn on other art too: the path, from the clip that holds it, of what sinks with it.
  std::unique_ptr<const std::string> presses;
  // A mark drawn over a button of another clip, such as a tick on a cell: the path, from the clip that holds the mark,
  // of the button that it sinks with.
  std::unique_ptr<const std::string> rides;
  Tint tint;

  // Its text, if it is one.
  const TextBox* textBox() const {
    const auto* box = std::get_if<std::unique_ptr<const TextBox>>(&content);
    return box ? box->get() : nullptr;
  }

  Pose poseAt(int frame) const;
  // The same, sooner when `hint` is where the last frame asked for was found among the keys, as it is kept here.
  Pose poseAt(int frame, std::size_t& hint) const;
  // Whether its keys may move it on the way from the frame before to this one: they hold it still before the first
  // key, after the last, and between two keys that pose it alike.
  bool movesInto(int frame) const;
};

// What a frame does when it is reached, in the order of the members.
struct Action {
  struct Order {
    std::string path, frame;
    bool plays;
  };
  std::vector<Order> orders;  // to children
  std::string sound;
  bool stops = false;
  std::string cue;
  int jumpTo = 0;
  bool jumpPlays = false;
};

// What stands on a frame, from back to front.
using Layout = std::vector<const Placement*>;

// Where in a layout each name stands, for the names that it places once: a child is found by name with a look at
// one or two slots of a table, where a walk over the children would read each of them from memory.
class LayoutNames {
public:
  static constexpr std::size_t none = SIZE_MAX;

  explicit LayoutNames(const Layout& layout);

  // The place of the one child of this name, or `none` where it places none or several.
  std::size_t find(std::string_view name) const;

private:
  static constexpr std::size_t several = SIZE_MAX - 1;

  struct Entry {
    std::size_t hash = 0, place = none;
    std::string_view name;
  };

  std::vector<Entry> table_;  // open, by hash; its size a power of two, at most half full
};

// Where in a layout each slot stands, and which place before it each place follows: a node that goes over to a layout
// finds each child that it keeps, and the group that the child follows, with a look at a slot or two of a table where
// a walk over its children would take time that grows with the square of their number.
class LayoutSlots {
public:
  static constexpr std::size_t none = SIZE_MAX;

  explicit LayoutSlots(const Layout& layout);

  // The first place that fills the slot, or `none`.
  std::size_t find(Slot slot) const;
  // The first place before this one that fills the slot of its group, or `none`.
  std::size_t groupOf(std::size_t place) const {
    return groups_.empty() || groups_[place] == noGroup ? none : groups_[place];
  }
  // Whether the places that the clip file keeps on top come after all the others.
  bool ordered() const { return ordered_; }

private:
  struct Entry {
    Slot slot = 0;
    std::size_t place = none;
  };

  // Slots are much alike in their lowest bits: the table goes by the highest bits of a product.
  std::size_t start(Slot slot) const { return (slot * 0x9E3779B97F4A7C15) >> shift_; }

  static constexpr uint32_t noGroup = UINT32_MAX;

  std::vector<Entry> table_;  // open, by slot; its size a power of two, at most two thirds full
  int shift_;
  std::vector<uint32_t> groups_;  // empty where no place follows a group
  bool ordered_;
};

struct ClipDef {
  struct Frame {
    const Layout* layout = nullptr;  // shared by neighbouring frames that place the same things
    const Action* action = nullptr;
    // When `follows`, the frame before has the same layout, and `moved` holds the places in it of the children whose
    // keys move them on the way from there to here: a clip that moves on by one frame poses only these.
    bool follows = false;
    std::vector<std::size_t> moved;
    const LayoutNames* names = nullptr;  // of its layout
    const LayoutSlots* slots = nullptr;  // of its layout
  };

  std::string id;
  bool stopped = false, scatter = false, button = false, through = false;
  // A key that shows on a frame of its own that it is held, or 0: it looks pressed only on that frame, which its code
  // shows for a press that will act.
  int heldFrame = 0;
  bool holdsClips = false;  // some frame places a clip in it
  std::vector<Frame> frames;
  std::map<std::string, int, std::less<>> labels;
  std::set<std::string, std::less<>> names;  // of the children of all frames

  std::deque<Placement> placements;
  std::deque<Layout> layouts;
  std::deque<LayoutNames> layoutNames;  // of each layout
  std::deque<LayoutSlots> layoutSlots;  // of each layout
  std::map<int, Action> actions;

  int frameCount() const { return static_cast<int>(frames.size()); }
  const Frame& frame(int number) const { return frames[static_cast<std::size_t>(number - 1)]; }

  // The frame that a label or the digits of a number name, or 0.
  int frameNamed(std::string_view name) const;

  // The last label at or before the frame.
  std::string_view labelAt(int frame) const;

  // Works out what each frame moves, names and fills, once its layouts and keys are known.
  void prepareFrames();
};

}  // namespace solvane
