#include "platform/clips/node.h"

#include <algorithm>
#include <iterator>
#include <span>
#include <tuple>
#include <utility>

#include "platform/assets/pictures.h"
#include "platform/clips/stage.h"

namespace solvane {
namespace {

std::shared_ptr<Node> takeSlot(std::span<std::shared_ptr<Node>> nodes, Slot slot) {
  const auto found =
      std::ranges::find_if(nodes, [&](const auto& node) { return node && node->placement->slot == slot; });
  return found == nodes.end() ? nullptr : std::move(*found);
}

// Whether a look for the clips that play would find the same among two lists of nodes: the same clips in the same
// order. Pictures and texts never count.
bool sameClips(std::span<const std::shared_ptr<Node>> some, std::span<const std::shared_ptr<Node>> others) {
  const auto nextClip = [](auto from, auto end) {
    return std::find_if(from, end, [](const std::shared_ptr<Node>& node) { return node->clip != nullptr; });
  };
  auto one = nextClip(some.begin(), some.end());
  auto other = nextClip(others.begin(), others.end());
  while (one != some.end() && other != others.end() && *one == *other) {
    one = nextClip(std::next(one), some.end());
    other = nextClip(std::next(other), others.end());
  }
  return one == some.end() && other == others.end();
}

const ClipDef* clipOf(const Placement& placement) {
  const auto* clip = std::get_if<const ClipDef*>(&placement.content);
  return clip ? *clip : nullptr;
}

// Hands out memory that starts on a cache line. A node and its counts are made in one piece, the counts first; so
// made, the counts and the fields that a handle and a tick read first share one line.
template <class T>
struct OnCacheLine {
  using value_type = T;
  static constexpr std::align_val_t line{64};

  OnCacheLine() = default;
  template <class U>
  explicit(false) OnCacheLine(const OnCacheLine<U>& /*other*/) {}

  T* allocate(std::size_t count) { return static_cast<T*>(::operator new(count * sizeof(T), line)); }
  void deallocate(T* memory, std::size_t /*count*/) { ::operator delete(memory, line); }
  friend bool operator==(const OnCacheLine& /*a*/, const OnCacheLine& /*b*/) { return true; }
};

}  // namespace

std::shared_ptr<Node> Node::create(Stage& stage, Node* parent, const Placement& placement, List& due) {
  auto node = std::allocate_shared<Node>(OnCacheLine<Node>());
  node->stage = &stage;
  node->parent = parent;
  node->visible = !placement.hidden;
  if (placement.foreseen) node->foreseen = Tint{};
  node->takesTaps = !placement.through;
  node->bornAt = stage.clock();
  node->adopt(placement, due);
  stage.edited();
  return node;
}

// Takes on what a placement says. A child of a table-driven clip does so again on each row's frame, and stays itself.
void Node::adopt(const Placement& next, List& due) {
  const Placement* before = std::exchange(placement, &next);
  pose = next.poseAt(parent ? parent->frame : 1);
  if (!before || before->tint.amount > 0 || next.tint.amount > 0) tint = next.tint;
  if (const TextBox* box = textBox()) {
    const TextBox* was = before ? before->textBox() : nullptr;
    if (!was || was->caption != box->caption || was->forms != box->forms) text = box->caption;
  }

  const ClipDef* was = std::exchange(clip, clipOf(next));
  if (was != clip) {
    restaged();
    stage->edited();
  }
  if (!clip) return;
  if (was && was->id == clip->id && before->startFrame == next.startFrame) {
    return showFrame(frame <= clip->frameCount() ? frame : 1, due);
  }
  stage->edited();
  setPlaying(!clip->stopped && next.startFrame == 0);
  const bool scatters = clip->scatter && !standsIn();
  showFrame(next.startFrame ? next.startFrame : scatters ? stage->scatteredFrame(*clip) : 1, due);
  actionDue = true;
  due.push_back(shared_from_this());
}

bool Node::standsIn() const {
  for (const Node* node = this; node; node = node->parent) {
    if (node->placement->foreseen) return true;
  }
  return false;
}

void Node::goTo(int target, bool plays) {
  setPlaying(plays);
  if (!plays && target == frame) return;
  List due;
  ++jumps_;
  stage->edited();
  showFrame(target, due);
  actionDue = true;
  due.push_back(shared_from_this());
  runActions(due);
}

void Node::advance(List& due) {
  showFrame(frame % clip->frameCount() + 1, due);
  actionDue = true;
  due.push_back(shared_from_this());
}

void Node::runActions(const List& due) {
  for (const auto& node : due) {
    if (std::exchange(node->actionDue, false) && !node->gone) node->runAction();
  }
}

void Node::runAction() {
  const Action* action = clip->frame(frame).action;
  if (!action) return;
  const int64_t jumpsBefore = jumps_;
  for (const auto& order : action->orders) {
    const Clip target = Clip(this).at(order.path);
    order.plays ? target.playFrom(order.frame) : target.stopAt(order.frame);
  }
  if (!action->sound.empty()) stage->sound(action->sound);
  if (action->stops) setPlaying(false);
  if (!action->cue.empty()) stage->cue(action->cue, Clip(this));
  if (action->jumpTo != 0 && !gone && jumps_ == jumpsBefore) goTo(action->jumpTo, action->jumpPlays);
}

void Node::setPlaying(bool plays) {
  if (std::exchange(playing, plays) == plays) return;
  if (parent) parent->restaged();
  stage->edited();
}

void Node::showFrame(int target, List& due) {
  const bool onward = target == frame + 1 && !childReposed_;
  frame = target;
  const ClipDef::Frame& shown = clip->frame(frame);
  if (shown.layout != layout_) {
    names_ = shown.names;
    placeChildren(*shown.layout, *shown.slots, due);
  } else if (onward && shown.follows) {
    // The rest stand where the frame before left them.
    for (const std::size_t place : shown.moved) {
      if (Node* node = placed_[place]) node->pose = node->placement->poseAt(frame, node->keyHint_);
    }
    return;
  }
  childReposed_ = false;
  for (const auto& node : children) {
    if (!node->placement->keys.empty()) node->pose = node->placement->poseAt(frame, node->keyHint_);
  }
}

// The children of the layout that a node leaves. A child keeps its slot: it is found where that layout placed it, or
// among those kept aside. Unless the code has removed or raised some, the children stand in the order of their
// places, and each is moved out of the list when it is taken.
struct Node::Former {
  Former(Node& node, const Layout& next, const LayoutSlots& nextSlots)
      : layout(std::exchange(node.layout_, &next)),
        slots(std::exchange(node.slots_, &nextSlots)),
        nodes(std::exchange(node.children, {})),
        children(nodes.size()),
        places(std::exchange(node.placed_, std::vector<Node*>(next.size()))),
        inOrder(children == places.size() &&
                std::ranges::equal(std::span(nodes).first(children), places, {}, &List::value_type::get)) {
    std::ranges::move(std::exchange(node.parked_, {}), std::back_inserter(nodes));
  }

  const Layout* layout;
  const LayoutSlots* slots;
  List nodes;  // the children, then those kept aside
  std::size_t children;
  std::vector<Node*> places;  // the child in each place, or null where the code removed it
  bool inOrder;

  std::size_t placeOf(Slot slot) const { return slots ? slots->find(slot) : LayoutSlots::none; }

  Node* groupAt(std::size_t place) const {
    const std::size_t followed = slots->groupOf(place);
    return followed == LayoutSlots::none ? nullptr : places[followed];
  }

  std::shared_ptr<Node> take(std::size_t place, Slot slot) {
    if (inOrder && place < children && nodes[place]) return std::move(nodes[place]);
    if (!inOrder && place < places.size() && places[place])
      return std::exchange(places[place], nullptr)->shared_from_this();
    return takeSlot(std::span(nodes).subspan(children), slot);
  }
};

void Node::placeChildren(const Layout& next, const LayoutSlots& slots, List& due) {
  Former former(*this, next, slots);
  forgetNames();
  std::erase_if(removed_, [&](Slot slot) { return slots.find(slot) == LayoutSlots::none; });

  bool clipsMoved = false;  // while the children are in order
  std::size_t lastKept = 0;
  children.reserve(next.size());
  for (std::size_t place = 0; place < next.size(); ++place) {
    const Placement* placed = next[place];
    if (std::ranges::count(removed_, placed->slot) > 0) continue;
    const std::size_t was = former.placeOf(placed->slot);
    auto node = former.take(was, placed->slot);
    const std::size_t followed = slots.groupOf(place);
    Node* group = followed == LayoutSlots::none ? nullptr : placed_[followed];
    // One that keeps its placement and its group is moved over as it stands, without a look at it.
    const bool stands = former.inOrder && was < former.places.size() && node.get() == former.places[was] &&
                        (*former.layout)[was] == placed && former.groupAt(was) == group;
    if (!stands) {
      clipsMoved |= node && node->clip;
      if (!node) node = create(*stage, this, *placed, due);
      if (node->placement != placed) node->adopt(*placed, due);
      clipsMoved |= node->clip != nullptr;
      node->group = group;
      node->parked = false;
    } else {
      clipsMoved |= was < lastKept;
      lastKept = was;
    }
    placed_[place] = node.get();
    children.push_back(std::move(node));
  }
  // With none raised, children in the order of a layout that keeps its top ones last stand as a sort would put them.
  if (raisings_ > 0 || !slots.ordered()) sortChildren();
  const bool restage =
      former.inOrder ? clipsMoved : !sameClips(std::span(former.nodes).first(former.children), children);
  if (setAside(former) || restage) restaged();
  forgetNames();
}

bool Node::setAside(Former& former) {
  const auto placedNow = [&](const Node& node) {
    const std::size_t place = slots_->find(node.placement->slot);
    return place != LayoutSlots::none && placed_[place] == &node;
  };
  bool clipsLeft = false;
  for (std::size_t at = 0; at < former.nodes.size(); ++at) {
    auto& node = former.nodes[at];
    if (!node || (!former.inOrder && placedNow(*node))) continue;
    clipsLeft |= at < former.children && node->clip;
    node->group = nullptr;
    node->parked = node->placement->keep;
    node->parked ? parked_.push_back(std::move(node)) : node->retire();
  }
  return clipsLeft;
}

void Node::sortChildren() {
  const auto height = [](const auto& node) { return std::pair(node->placement->onTop, node->raisedAs_); };
  if (std::ranges::is_sorted(children, {}, height)) return;
  const List before = children;
  std::ranges::stable_sort(children, {}, height);
  forgetNames();
  if (!sameClips(before, children)) restaged();
}

void Node::restaged() {
  for (Node* node = this; node; node = node->parent) node->playingStale_ = true;
}

const std::vector<Node*>& Node::playingBelow() {
  if (!std::exchange(playingStale_, false)) return playingBelow_;
  playingBelow_.clear();
  for (const auto& node : children) {
    if (!node->clip) continue;
    if (node->playing && node->clip->frameCount() > 1) playingBelow_.push_back(node.get());
    // Only clips hold clips: the pictures and texts of the rest need not be looked at.
    if (node->clip->holdsClips) std::ranges::copy(node->playingBelow(), std::back_inserter(playingBelow_));
  }
  return playingBelow_;
}

void Node::moveTo(double x, double y) {
  std::tie(pose.x, pose.y) = std::pair(x, y);
  reposed();
}

void Node::rescale(double Pose::*axis, double scale) {
  pose.*axis = scale;
  rescaled |= std::abs(scale) != std::abs(placement->pose.*axis);
  reposed();
}

void Node::rotate(double degrees) {
  pose.r = degrees;
  reposed();
}

void Node::reposed() {
  if (parent && !placement->keys.empty()) parent->childReposed_ = true;
}

void Node::raise(Node& child) {
  child.raisedAs_ = ++raisings_;
  // The children stand in order of height, and it is now the highest of those that the clip file keeps on top as it
  // does, or not: where a sort would put it, past the rest of them, and nothing else moves.
  const auto at = std::ranges::find(children, &child, &List::value_type::get);
  if (at == children.end()) return;
  const auto above = std::find_if(std::next(at), children.end(),
                                  [&](const auto& node) { return node->placement->onTop > child.placement->onTop; });
  if (above == std::next(at)) return;
  const bool passesClips = child.clip && std::any_of(std::next(at), above, [](const auto& node) { return node->clip; });
  std::rotate(at, std::next(at), above);
  forgetNames();
  if (passesClips) restaged();
}

void Node::remove(Node& child) {
  const auto held = child.shared_from_this();
  removed_.push_back(child.placement->slot);
  forgetNames();
  if (std::erase(children, held) > 0 && child.clip) restaged();
  std::ranges::replace(placed_, &child, nullptr);
  std::erase(parked_, held);
  for (const auto& sibling : List(children)) {
    if (sibling->group == &child) remove(*sibling);
  }
  child.retire();
}

void Node::retire() {
  gone = true;
  stage->edited();
  parent = group = nullptr;
  for (const List* nodes : {&children, &parked_}) {
    for (const auto& node : *nodes) node->retire();
  }
}

Node* Node::child(std::string_view name) const {
  // A name that the layout places once is that child's, unless the code has removed it.
  if (const std::size_t place = names_ ? names_->find(name) : LayoutNames::none; place < placed_.size()) {
    if (Node* found = placed_[place]) return found;
  }
  constexpr std::size_t fewChildren = 8;
  if (children.size() + parked_.size() <= fewChildren) {
    for (const List* nodes : {&children, &parked_}) {
      for (const auto& node : *nodes) {
        if (std::ranges::count(node->placement->names, name) > 0) return node.get();
      }
    }
    return nullptr;
  }
  if (!named_) {
    // The first of each name, as the walk above would find it.
    named_ = std::make_unique<std::unordered_map<std::string_view, Node*>>();
    for (const List* nodes : {&children, &parked_}) {
      for (const auto& node : *nodes) {
        for (const std::string& known : node->placement->names) named_->try_emplace(known, node.get());
      }
    }
  }
  const auto found = named_->find(name);
  return found == named_->end() ? nullptr : found->second;
}

Matrix Node::toStage() const { return carrier() ? carrier()->toStage() * pose.matrix() : pose.matrix(); }

bool Node::onShow() const { return visible && !parked && (!carrier() || carrier()->onShow()); }

Rect Node::ownBounds() const {
  if (const auto* picture = std::get_if<const Picture*>(&placement->content)) return (*picture)->bounds();
  if (const auto* area = std::get_if<Rect>(&placement->content)) return *area;
  return textBox() ? textBox()->bounds() : Rect{};
}

Rect Node::stageBounds() const {
  Rect box = toStage() * ownBounds();
  for (const auto& node : children) box = box.joinedWith(node->stageBounds());
  return placement->crop ? box.clippedTo(toStage() * *placement->crop) : box;
}

Node* Node::pressesToo() const {
  return placement->presses && parent ? Clip(parent).at(*placement->presses).node() : nullptr;
}

Rect Node::carriedBounds() const {
  Rect box = stageBounds();
  if (!clip && parent) {
    const auto carried = [this](const Node* node) {
      while (node && node != this) node = node->group;
      return node == this;
    };
    for (const auto& node : parent->children) {
      if (carried(node->group)) box = box.joinedWith(node->stageBounds());
    }
  }
  return toStage().inverse() * box;
}

}  // namespace solvane
