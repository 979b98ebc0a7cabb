#include "platform/display/scene.h"

#include "platform/clips/node.h"
#include "platform/clips/stage.h"
#include "platform/strings.h"

namespace solvane {
namespace {

void add(Pose& pose, const Pose& amount, double share) {
  pose.x += amount.x * share;
  pose.y += amount.y * share;
  pose.r += amount.r * share;
  pose.sx *= 1 + amount.sx * share;
  pose.sy *= 1 + amount.sy * share;
  pose.alpha += amount.alpha * share;
}

double turnsOf(const Motion& motion, int64_t clock) {
  return static_cast<double>(clock) / motion.period + motion.phase;
}

void addEntrance(Pose& pose, const Entrance& entrance, int64_t age) {
  constexpr double frames = 8;
  const double t = std::max(0.0, (static_cast<double>(age) + 1 - entrance.delay) / frames);
  if (entrance.flourish == Flourish::none || t >= 1) return;
  const double toGo = 1 - eased(Ease::back, t);
  switch (entrance.flourish) {
    case Flourish::pop: add(pose, {0, 0, 0, -0.3, -0.3, 0}, toGo); break;
    case Flourish::rise: pose.y += 36 * toGo; break;
    case Flourish::drop: pose.y -= 36 * toGo; break;
    default: break;
  }
  pose.alpha *= entrance.flourish == Flourish::fade ? eased(Ease::out, t) : std::min(1.0, 4 * t);
}

// How far a button is pressed in: all the way while it is held; let go, it is mostly out at once, and wobbles back
// through its rest.
double pressedShare(bool held, int64_t sinceRelease) {
  constexpr double wobble[] = {0.3, -0.3, -0.45, -0.15, 0.1, 0.12, 0.04};
  if (held) return 1;
  return sinceRelease >= 0 && sinceRelease < std::ssize(wobble) ? wobble[sinceRelease] : 0;
}

// A pressed button sinks onto its foot, spreads a little and darkens: by a few units, whatever its size, so that a
// card sinks as far as a key. `box` is what it carries, in its own space.
Matrix pressedIn(const Rect& box, double share) {
  constexpr double sinking = 0.08, mostSunk = 5, spreading = 0.03, mostSpread = 4;
  if (box.empty()) return {};
  const double sx = 1 + share * std::min(spreading * box.width(), mostSpread) / box.width();
  const double sy = 1 - share * std::min(sinking * box.height(), mostSunk) / box.height();
  const double middle = (box.left + box.right) / 2;
  return {sx, 0, 0, sy, middle * (1 - sx), box.bottom * (1 - sy)};
}

constexpr double pressedLight = 0.86;

class SceneMaker {
public:
  SceneMaker(const Stage& stage, Scene& scene)
      : clock_(stage.clock()),
        held_(stage.heldButton().node()),
        heldArt_(held_ ? held_->pressesToo() : nullptr),
        focused_(stage.focused().node()),
        scene_(scene) {}

  void visit(const Node& node, Sprite look) {
    if (std::holds_alternative<Group>(node.placement->content)) return;
    // Seen once as it is, and once more as it is foreseen, shown whatever its visibility and alpha.
    if (node.foreseen && !look.foreseen) {
      Sprite ahead = look;
      ahead.foreseen = true;
      foreseen_ = &node;
      if (apply(node, ahead)) {
        if (node.foreseen->amount > ahead.tint.amount) ahead.tint = *node.foreseen;
        visitApplied(node, ahead);
      }
      foreseen_ = nullptr;
    }
    if (apply(node, look)) visitApplied(node, look);
  }

private:
  void visitApplied(const Node& node, Sprite look) {
    for (const auto& child : node.children) visit(*child, look);

    if (const auto* picture = std::get_if<const Picture*>(&node.placement->content)) {
      look.picture = *picture;
      scene_.push_back(std::move(look));
    } else if (const TextBox* box = node.textBox()) {
      constexpr int64_t blinkFrames = 15;
      look.box = box;
      look.text = box->masked ? dots(node.text) : node.text;
      look.textColour = node.textColour.value_or(box->style.colour);
      look.caret = &node == focused_ && clock_ / blinkFrames % 2 == 0;
      if (look.caret || !look.text.empty()) scene_.push_back(std::move(look));
    }
  }

  // Adds to `look` all that the node and its groups do to it. False if nothing is left to see.
  bool apply(const Node& node, Sprite& look) const {
    if ((!node.visible && &node != foreseen_) || (node.group && !apply(*node.group, look))) return false;
    const Placement& placed = *node.placement;
    Pose pose = node.pose;
    look.scale *= std::max(std::abs(pose.sx), std::abs(pose.sy));
    look.zooming |= placed.zooms || node.rescaled;
    look.moving |= placed.wave || placed.drift || !placed.keys.empty();

    if (placed.wave) add(pose, placed.wave->amount, std::sin(2 * std::numbers::pi * turnsOf(*placed.wave, clock_)));
    if (placed.drift) {
      const double turns = turnsOf(*placed.drift, clock_);
      add(pose, placed.drift->amount, turns - std::floor(turns));
    }
    addEntrance(pose, placed.entrance, clock_ - node.bornAt);

    look.toStage = look.toStage * pose.matrix();
    if (const double pressed = pressedShare(&node == held_ || &node == heldArt_, clock_ - node.releasedAt);
        pressed != 0) {
      look.toStage = look.toStage * pressedIn(carriedBounds(node), pressed);
      look.light *= 1 - (1 - pressedLight) * std::max(pressed, 0.0);
    }
    if (placed.rides) ride(node, look);
    look.alpha *= std::clamp(pose.alpha, 0.0, 1.0);
    look.additive |= placed.additive;
    if (node.tint.amount > look.tint.amount) look.tint = node.tint;
    if (placed.crop) look.crop = look.crop.clippedTo(look.toStage * *placed.crop);
    return (look.alpha > 0 || look.foreseen) && pose.sx != 0 && pose.sy != 0 && !look.crop.empty();
  }

  // A mark over a button of another clip sinks and darkens with it, as though it were drawn on it.
  void ride(const Node& mark, Sprite& look) const {
    const Node* button = Clip(mark.parent).at(*mark.placement->rides).node();
    if (!button) return;
    const double pressed = pressedShare(button == held_, clock_ - button->releasedAt);
    if (pressed == 0) return;
    const Matrix onStage = button->toStage();
    look.toStage = onStage * pressedIn(carriedBounds(*button), pressed) * onStage.inverse() * look.toStage;
    look.light *= 1 - (1 - pressedLight) * std::max(pressed, 0.0);
  }

  // Asked again by each thing that a pressed group carries.
  const Rect& carriedBounds(const Node& node) const {
    if (pressedBox_.first != &node) pressedBox_ = {&node, node.carriedBounds()};
    return pressedBox_.second;
  }

  static std::string dots(const std::string& secret) {
    std::string masked;
    for (std::size_t left = characterCount(secret); left > 0; --left) masked += "•";
    return masked;
  }

  int64_t clock_;
  const Node* held_;
  const Node* heldArt_;  // what it presses besides itself
  const Node* focused_;
  const Node* foreseen_ = nullptr;  // what the walk foresees, shown though it is hidden
  mutable std::pair<const Node*, Rect> pressedBox_;
  Scene& scene_;
};

}  // namespace

void addToScene(const Stage& stage, Scene& scene) { SceneMaker(stage, scene).visit(*stage.root().node(), {}); }

}  // namespace solvane
