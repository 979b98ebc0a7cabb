#include "platform/clips/stage.h"

#include <algorithm>
#include <utility>

#include <fmt/core.h>

#include "platform/clips/node.h"
#include "platform/complain.h"
#include "platform/strings.h"

namespace solvane {
namespace {

bool isWithin(const Node* node, const Node* ancestor) {
  for (; node; node = node->parent) {
    if (node == ancestor) return true;
  }
  return false;
}

// Whether a finger at a stage point gets past the node and the groups that it stands in. What holds `open`, and what
// it holds, let the finger in whether they take taps or not.
bool letsIn(const Node& node, Point at, const Node* open) {
  const bool opened = open && (isWithin(&node, open) || isWithin(open, &node));
  if (!node.visible || (!node.takesTaps && !opened)) return false;
  if (const auto& crop = node.placement->crop; crop && !(node.toStage() * *crop).contains(at)) return false;
  return !node.group || letsIn(*node.group, at, open);
}

Node* topmostAt(Node& node, Point at, const Node* open) {
  if (!letsIn(node, at, open)) return nullptr;
  for (auto child = node.children.rbegin(); child != node.children.rend(); ++child) {
    if (Node* hit = topmostAt(**child, at, open)) return hit;
  }
  if (node.clip || (node.textBox() && node.textBox()->inputLimit == 0)) return nullptr;
  return node.ownBounds().contains(node.toStage().undo(at)) ? &node : nullptr;
}

// The innermost button that what the finger touched moves with: a clip, or a group of a clip, marked as one.
Clip buttonAround(const Clip& touched) {
  Node* node = touched.node();
  while (node && !node->isButton()) node = node->group ? node->group : node->parent;
  return Clip(node);
}

// Whether the touch works: a release at what the finger touched reaches a handler, or the button, or what it carries,
// answers the press itself. What holds the button and hears every press, as a screen that any tap starts, is no
// sign that the button does anything. Nor does a handler whose clip says that in this state it would do nothing.
bool works(const Node* touched, const Node* button) {
  const auto hears = [](const Node* node, Event event) {
    return std::ranges::any_of(node->handlers,
                               [event](const Node::Handler& handler) { return handler.event == event; });
  };
  const auto carried = [button](const Node* node) {
    for (; node; node = node->carrier()) {
      if (node == button) return true;
    }
    return false;
  };
  for (const Node* node = touched; node; node = node->parent) {
    if (node->acts && !(*node->acts)()) return false;
  }
  for (const Node* node = touched; node; node = node->parent) {
    if (hears(node, Event::release) || (hears(node, Event::press) && carried(node))) return true;
  }
  return false;
}

// A key that shows on a frame of its own that it is held shows that frame only for a press that will act.
bool showsHeld(const Node* node) {
  return !node || !node->clip || !node->clip->heldFrame || node->frame == node->clip->heldFrame;
}

}  // namespace

Stage::Stage(const ClipDef& root, Cues cues)
    : ignoresCues_(cues == Cues::ignored), rootPlacement_{.content = &root, .startFrame = 1} {
  Node::List due;
  root_ = Node::create(*this, nullptr, rootPlacement_, due);
  Node::runActions(due);
}

void Stage::tick() {
  ++clock_;
  // The list holds on to those that it names, so that no new clip can take the place in memory of one gone.
  if (const auto& playing = root_->playingBelow();
      !std::ranges::equal(playing, playing_, {}, {}, &Node::List::value_type::get)) {
    playing_.clear();
    for (Node* node : playing) playing_.push_back(node->shared_from_this());
  }
  // Clips restaged from here on wait for the next tick, as they would in a walk made now; one that has gone is skipped.
  Node::List due;
  due.reserve(playing_.size());
  for (const auto& node : playing_) {
    if (!node->gone) node->advance(due);
  }
  steps_.run();
  Node::runActions(due);
}

void Stage::onCue(std::string_view name, std::function<void(Clip)> handler) {
  cues_[std::string(name)] = std::move(handler);
}

void Stage::cue(std::string_view name, const Clip& clip) {
  if (ignoresCues_) return;
  const auto found = cues_.find(name);
  if (found == cues_.end()) return reportTypo(fmt::format("nothing answers the cue \"{}\"", name));
  found->second(clip);
}

void Stage::sound(std::string_view name) const {
  if (soundHandler_) soundHandler_(name);
}

int Stage::scatteredFrame(const ClipDef& clip) { return 1 + static_cast<int>(decoration_() % clip.frames.size()); }

void Stage::reportTypo(std::string what) {
  const auto [entry, isNew] = typos_.insert(std::move(what));
  if (isNew) complain("{}", *entry);
}

Clip Stage::hitTest(Point at, const Clip& open) const {
  return stageRect.contains(at) ? Clip(topmostAt(*root_, at, open.node())) : Clip();
}

void Stage::press(Point at) {
  // A finger that goes down again was lifted where nothing saw it.
  if (fingerDown_) letGo();
  pointer_ = at;
  fingerDown_ = true;
  if (!stageRect.contains(at)) return;
  const Clip touched = hitTest(at);
  pressedButton_ = buttonAround(touched);
  if (touched && touched.node()->textBox()) focus(touched);
  // Kept by its handles: what the press shows may take away what the finger touched.
  for (Node* node = touched.node(); node; node = node->parent) pressedWay_.emplace_back(node);
  dispatch(Event::press, touched);
}

void Stage::slide(Point at) {
  if (!fingerDown_) return;
  const Clip held = heldButton();
  pointer_ = at;
  // Slid off, it springs back as though let go.
  if (held && !heldButton()) springBack(*held.node(), clock_);
}

void Stage::release(Point at) {
  pointer_ = at;
  if (Node* button = heldButton().node()) springBack(*button, clock_);
  fingerDown_ = false;
  pressedButton_ = {};
  if (!stageRect.contains(at)) return cancelPress(nullptr);
  const Clip target = hitTest(at);
  cancelPress(target ? target.node() : root_.get());
  dispatch(Event::release, target);
}

void Stage::letGo() {
  fingerDown_ = false;
  pressedButton_ = {};
  cancelPress(nullptr);
}

Clip Stage::heldButton() const {
  Node* button = pressedButton_.node();
  if (!button) return {};
  const Clip touched = hitTest(pointer_);
  if (buttonAround(touched).node() != button || !works(touched.node(), button)) return {};
  return showsHeld(button) && showsHeld(button->pressesToo()) ? pressedButton_ : Clip();
}

void Stage::springBack(Node& button, int64_t clock) {
  button.releasedAt = clock;
  if (Node* art = button.pressesToo()) art->releasedAt = clock;
}

void Stage::dispatch(Event event, const Clip& target) {
  std::vector<Clip> way;
  for (Node* node = target ? target.node() : root_.get(); node; node = node->parent) way.emplace_back(node);
  deliver(event, way);
}

void Stage::cancelPress(const Node* reached) {
  std::vector<Clip> way = std::exchange(pressedWay_, {});
  const auto missed = std::ranges::find_if(
      way, [reached](const Clip& clip) { return clip.node() && reached && isWithin(reached, clip.node()); });
  way.erase(missed, way.end());
  deliver(Event::cancel, way);
}

void Stage::deliver(Event event, std::span<const Clip> way) {
  // The handlers are fixed first: a handler may attach others or destroy the clips on the way.
  std::vector<std::pair<Clip, std::function<void()>>> calls;
  for (const Clip& clip : way) {
    if (const Node* node = clip.node()) {
      for (const auto& handler : node->handlers) {
        if (handler.event == event) calls.emplace_back(clip, handler.call);
      }
    }
  }
  for (const auto& [owner, call] : calls) {
    if (owner) call();
  }
}

Clip Stage::focused() const {
  const TextBox* box = focused_.onShow() ? focused_.node()->textBox() : nullptr;
  return box && box->inputLimit > 0 ? focused_ : Clip();
}

void Stage::type(std::string_view text) {
  Node* field = focused().node();
  if (!field) return;
  std::string typed(text);
  std::erase_if(typed, [](unsigned char byte) { return byte < ' ' || byte == 0x7f; });
  const std::size_t limit = field->textBox()->inputLimit, used = characterCount(field->text);
  if (used < limit) field->text += firstCharacters(typed, limit - used);
}

void Stage::backspace() {
  Node* field = focused().node();
  if (field && !field->text.empty())
    field->text.resize(firstCharacters(field->text, characterCount(field->text) - 1).size());
}

void Stage::enter() {
  const Clip field = focused();
  focus({});
  dispatch(Event::enter, field);
}

}  // namespace solvane
