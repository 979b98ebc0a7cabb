/*
 * Passes the game's commands and questions on to a Node, if it is still there. The methods ask
 * node() first and give a neutral result when it is null, so calls can be chained without checks
 * between them. Names, labels and forms that the definition lacks are told to the stage as typos,
 * while a child that is merely absent at the moment gives an empty handle in silence. Frame, text,
 * tint and handlers live in the Node, so all handles on it see the same state.
 */
#include "platform/clips/clip.h"

#include <fmt/core.h>

#include "platform/clips/node.h"
#include "platform/clips/stage.h"
#include "platform/strings.h"

namespace solvane {

// The weak pointer keeps no node alive. A node that no shared_ptr owns yet gives an expired one,
// and so an empty handle.
Clip::Clip(Node* node) : node_(node ? node->weak_from_this() : std::weak_ptr<Node>()), raw_(node) {}

// raw_ may dangle, so the weak pointer is asked before raw_ is read. A node marked gone counts as
// absent even while something still owns it.
Node* Clip::node() const { return raw_ && !node_.expired() && !raw_->gone ? raw_ : nullptr; }

Clip Clip::operator[](std::string_view name) const {
  Node* self = node();
  if (!self) return {};
  Node* child = self->child(name);
  // The definition's names cover all frames, so a child that only other frames place is no typo.
  if (!child && !(self->clip && self->clip->names.contains(name))) {
    self->stage->reportTypo(fmt::format(R"("{}" never places "{}")", self->clip ? self->clip->id : "a leaf", name));
  }
  return Clip(child);
}

bool Clip::places(std::string_view name) const {
  const Node* self = node();
  return self && self->clip && self->clip->names.contains(name);
}

Clip Clip::nth(std::string_view stem, int64_t index) const {
  return (*this)[std::string(stem) + std::to_string(index)];
}

Clip Clip::at(std::string_view path) const {
  Clip found = *this;
  // Once a name finds nothing, the later ones are looked up on an empty handle, so a broken path
  // is reported at most once.
  for (std::string_view name : split(path, '.')) found = found[name];
  return found;
}

Clip Clip::parent() const { return Clip(*this ? node()->parent : nullptr); }

int Clip::frame() const { return *this ? node()->frame : 0; }

int64_t Clip::stageEdits() const { return *this ? node()->stage->edits() : 0; }

std::string_view Clip::label() const { return *this && node()->clip ? node()->clip->labelAt(frame()) : ""; }

void Clip::stopAt(int64_t frame) const { goTo(frame, false); }
void Clip::stopAt(std::string_view label) const { goTo(label, false); }
void Clip::playFrom(int64_t frame) const { goTo(frame, true); }
void Clip::playFrom(std::string_view label) const { goTo(label, true); }

void Clip::goTo(int64_t frame, bool plays) const {
  Node* self = node();
  if (!self) return;
  if (!self->clip) return self->stage->reportTypo(fmt::format("\"{}\" has no frames", self->placement->names.front()));
  // The frame shown is one it has: most calls ask for just that, and need not read the clip's definition.
  const bool known = frame == self->frame || (frame >= 1 && frame <= self->clip->frameCount());
  // The range is checked in 64 bits before the cast, so a huge number cannot wrap round to a real
  // frame. With 10 frames, 0 and 11 both lead to frame 1.
  self->goTo(known ? static_cast<int>(frame) : 1, plays);
}

void Clip::goTo(std::string_view label, bool plays) const {
  Node* self = node();
  if (!self) return;
  // What has no frames gets 1 here, and the other goTo reports it; 0 is left to mean that the clip
  // knows no such label.
  const int frame = self->clip ? self->clip->frameNamed(label) : 1;
  if (frame == 0) return self->stage->reportTypo(fmt::format(R"("{}" has no label "{}")", self->clip->id, label));
  goTo(frame, plays);
}

bool Clip::onShow() const { return *this && node()->onShow(); }

void Clip::setVisible(bool visible) const {
  if (Node* self = node()) self->visible = visible;
}

Point Clip::position() const { return *this ? Point{node()->pose.x, node()->pose.y} : Point{}; }

void Clip::moveTo(Point position) const {
  if (Node* self = node()) self->moveTo(position.x, position.y);
}

double Clip::scaleX() const { return *this ? node()->pose.sx : 1.0; }

void Clip::setScaleX(double scale) const {
  if (Node* self = node()) self->rescale(&Pose::sx, scale);
}

void Clip::setScaleY(double scale) const {
  if (Node* self = node()) self->rescale(&Pose::sy, scale);
}

void Clip::setRotation(double degrees) const {
  if (Node* self = node()) self->rotate(degrees);
}

void Clip::setTint(Tint tint) const {
  if (Node* self = node()) self->tint = tint;
}

void Clip::foresee(bool ahead, Tint tint) const {
  if (Node* self = node()) self->foreseen = ahead ? std::optional(tint) : std::nullopt;
}

Rect Clip::bounds() const { return *this ? node()->stageBounds() : Rect{}; }

void Clip::bringToFront() const {
  // The order of siblings is the parent's to change, so a node without a parent is left as it is.
  if (Node* self = node(); self && self->parent) self->parent->raise(*self);
}

void Clip::remove() const {
  if (Node* self = node(); self && self->parent) self->parent->remove(*self);
}

std::string Clip::text() const { return *this ? node()->text : ""; }

void Clip::setText(std::string_view text) const {
  if (Node* self = node()) self->text = text;
}

// Walks the form from slot to slot, copying the text between them and one value for each. The form
// "{}/{}" with 3 and 10 gives "3/10"; with 3 alone it gives "3/" and a report.
void Clip::fill(int64_t form, std::span<const std::string> values) const {
  Node* self = node();
  if (!self) return;
  const TextBox* box = self->textBox();
  const std::string_view name = self->placement->names.empty() ? "" : std::string_view(self->placement->names.front());
  if (!box || box->forms.empty()) return self->stage->reportTypo(fmt::format("\"{}\" has no slots to fill", name));
  if (form < 1 || form > std::ssize(box->forms)) {
    // Otherwise the caption of an earlier call would stay on show.
    self->text.clear();
    return self->stage->reportTypo(fmt::format("\"{}\" has no form {}", name, form));
  }
  std::string text;
  std::size_t slots = 0;
  std::string_view rest = box->forms[form - 1];
  for (std::size_t at = rest.find("{}"); at != std::string_view::npos; at = rest.find("{}")) {
    text += rest.substr(0, at);
    // A slot without a value stays empty but still counts, for the comparison at the end.
    if (slots < values.size()) text += values[slots];
    ++slots;
    // Only what is left of the form is searched, not the text built so far, so a value that
    // contains "{}" takes no other value.
    rest.remove_prefix(at + 2);
  }
  text += rest;
  self->text = std::move(text);
  if (slots != values.size()) {
    self->stage->reportTypo(fmt::format("\"{}\" has {} slots for {} values", name, slots, values.size()));
  }
}

void Clip::setTextColour(Colour colour) const {
  if (Node* self = node()) self->textColour = colour;
}

void Clip::focus() const {
  if (Node* self = node()) self->stage->focus(*this);
}

void Clip::setTakesTaps(bool takesTaps) const {
  if (Node* self = node()) self->takesTaps = takesTaps;
}

void Clip::pressableWhile(std::function<bool()> acts) const {
  if (Node* self = node()) self->acts = std::make_unique<const std::function<bool()>>(std::move(acts));
}

// The identity is the type of the lambda, so two closures of one lambda expression, as a loop
// makes them, count as the same. For one node and event the first stays, with what it captured,
// and later ones are dropped.
void Clip::attach(Event event, std::type_index identity, std::function<void()> handler) const {
  Node* self = node();
  if (!self) return;
  const auto same = [&](const Node::Handler& known) { return known.event == event && known.identity == identity; };
  if (std::ranges::none_of(self->handlers, same)) self->handlers.push_back({event, identity, std::move(handler)});
}

void Clip::addStep(std::string_view name, std::function<void()> step) const {
  if (Node* self = node()) self->stage->steps().add(*this, name, std::move(step));
}

void Clip::removeStep(std::string_view name) const {
  if (Node* self = node()) self->stage->steps().remove(*this, name);
}

}  // namespace solvane
