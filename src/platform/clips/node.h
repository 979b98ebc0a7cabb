// One living object on the stage: a clip, picture, text, area or group. The game sees it only through a Clip.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/clips/clip.h"
#include "platform/clips/definition.h"

namespace solvane {

class Stage;

struct Node : std::enable_shared_from_this<Node> {
  using List = std::vector<std::shared_ptr<Node>>;

  struct Handler {
    Event event;
    std::type_index identity;
    std::function<void()> call;
  };

  static constexpr int64_t longAgo = -1'000'000;

  // Makes a node and all below it. Clips whose first action is still to run are added to `due`, children first.
  static std::shared_ptr<Node> create(Stage& stage, Node* parent, const Placement& placement, List& due);

  // Goes to a frame and carries out its action.
  void goTo(int target, bool plays);

  // Moves on by one frame; the action is left for `runActions`.
  void advance(List& due);
  static void runActions(const List& due);

  // The clips below it that a tick moves on, in the order of the tree. Each node keeps its own from one tick to the
  // next, until a clip below it starts or stops or the clips that it holds change: a tick then looks anew only along
  // the way from there to the root, where a walk over the whole stage would read every clip on it from memory.
  const std::vector<Node*>& playingBelow();

  // The code sets the pose: for a child that keys move, the next frame must pose it again, as it poses all then.
  void moveTo(double x, double y);
  void rescale(double Pose::*axis, double scale);
  void rotate(double degrees);
  void raise(Node& child);
  void remove(Node& child);

  Node* child(std::string_view name) const;
  const TextBox* textBox() const { return placement->textBox(); }

  // What it moves and hides with: its group, or else its parent.
  const Node* carrier() const { return group ? group : parent; }
  // Squashes under the finger: a clip, or a group in one, that the clip file marks as a button, or anything that
  // names art that it presses.
  bool isButton() const { return (clip ? clip->button : placement->button) || placement->presses; }
  // The art that sinks with it when it is pressed, named from the clip that holds it: what a tap area lies over.
  Node* pressesToo() const;
  Matrix toStage() const;
  bool onShow() const;
  // Whether it is, or is held by, a stand-in for what is to be shown.
  bool standsIn() const;

  // The box of a picture, text or area, in its own space.
  Rect ownBounds() const;
  // The stage box around it and all that it holds, hidden or not.
  Rect stageBounds() const;
  // The box around all that moves with it, hidden or not, in its own space: what a clip holds, or a group carries.
  Rect carriedBounds() const;

  // First, so that a look for the clips that play, and a handle that checks its node is still there, find them on the
  // cache line of the node's counts.
  const ClipDef* clip = nullptr;  // null unless it is a clip
  int frame = 1;
  bool playing = false;
  bool actionDue = false;
  bool gone = false;  // off the stage for good, though a handler that is running may still hold it; read on every use
  List children;      // from back to front

  Stage* stage = nullptr;
  Node* parent = nullptr;
  Node* group = nullptr;
  const Placement* placement = nullptr;
  bool parked = false;  // kept by its parent through a frame that does not place it

  Pose pose;
  bool visible = true, takesTaps = true;
  bool rescaled = false;  // by the code
  Tint tint;
  std::optional<Tint> foreseen;  // with the tint that it is foreseen in
  std::string text;
  std::optional<Colour> textColour;
  std::vector<Handler> handlers;
  std::unique_ptr<const std::function<bool()>> acts;  // whether a release would act now, where the code says so
  int64_t bornAt = 0, releasedAt = longAgo;           // by the stage's clock

private:
  void adopt(const Placement& next, List& due);
  void showFrame(int target, List& due);
  struct Former;
  void placeChildren(const Layout& next, const LayoutSlots& slots, List& due);
  // Keeps aside or retires the children that the layout left placed and the next does not; tells whether a clip was
  // among them.
  bool setAside(Former& former);
  void sortChildren();
  void runAction();
  void retire();
  void setPlaying(bool plays);
  // Its own clips or those below them changed: it and all that hold it must look for the playing ones anew.
  void restaged();
  void reposed();

  // Where `child` finds a name among many children: built when first asked for after they change.
  void forgetNames() { named_.reset(); }

  std::size_t keyHint_ = 0;  // where its pose was last found among its placement's keys
  const Layout* layout_ = nullptr;
  const LayoutNames* names_ = nullptr;  // of the layout, or null where the clip file did not build it
  const LayoutSlots* slots_ = nullptr;  // of the layout
  std::vector<Node*> placed_;           // the child in each place of the layout, or null where the code removed it
  bool childReposed_ = false;           // the code has set the pose of a child that keys move
  List parked_;
  mutable std::unique_ptr<std::unordered_map<std::string_view, Node*>> named_;
  std::vector<Slot> removed_;  // by the code, for as long as the frames go on placing them
  int64_t raisedAs_ = 0, raisings_ = 0;
  int64_t jumps_ = 0;
  std::vector<Node*> playingBelow_;
  bool playingStale_ = false;
};

}  // namespace solvane
