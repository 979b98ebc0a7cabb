/*
 * Plays the game with random touches and typing, and collects the root labels it sees. monkeyAbout
 * calls act once before each frame, and act makes at most one move, so a press and its release
 * fall in different frames with finger_ remembering the point between them.
 */
#include "monkey.h"

#include "platform/clips/node.h"

namespace solvane::drive {
namespace {

constexpr std::string_view scribbles[] = {
    "Tavi", "0123456789", " ", "<b>&amp;\"'%s{}", "Zoë 海 🐚", "WWWWWWWWWWWWWWWWWWWWWWWW"};

// Everything on show that would answer a finger.
void gatherTargets(Node& node, std::vector<Node*>& targets) {
  // A node that is hidden or takes no taps rules out everything beneath it as well.
  if (!node.visible || !node.takesTaps) return;
  if (node.parent && (!node.handlers.empty() || (node.textBox() && node.textBox()->inputLimit > 0)))
    targets.push_back(&node);
  for (const auto& child : node.children) gatherTargets(*child, targets);
}

class Monkey {
public:
  Monkey(Player& player, uint64_t seed) : player_(player), whim_(seed) {}

  void act() {
    Platform& platform = player_.platform();
    if (!platform.inForeground()) return oneIn(3) ? platform.activate() : void();
    if (oneIn(400)) return platform.deactivate();
    if (platform.stage.focused() && oneIn(3)) return scribble(platform.stage);
    if (finger_) {
      // One release in ten happens away from the press. The comma makes sure the point is read
      // before finger_ is cleared.
      if (oneIn(2)) platform.release(oneIn(10) ? anywhere() : *finger_), finger_.reset();
    } else if (oneIn(2)) {
      finger_ = oneIn(8) ? anywhere() : somethingToTouch();
      platform.press(*finger_);
    }
  }

private:
  bool oneIn(int chances) { return whim_.between(1, chances) == 1; }
  // The count must be at least 1, as both bounds are inclusive.
  std::size_t anyOf(std::size_t count) {
    return static_cast<std::size_t>(whim_.between(0, static_cast<int64_t>(count) - 1));
  }
  Point anywhere() { return pointIn(stageRect); }
  Point pointIn(const Rect& box) {
    return {box.left + whim_.fraction() * box.width(), box.top + whim_.fraction() * box.height()};
  }

  Point somethingToTouch() {
    Platform& platform = player_.platform();
    // If the system stage has something at the centre of the screen, touches are aimed at that
    // stage instead of the game's.
    Stage& stage = platform.system.hitTest({stageWidth / 2, stageHeight / 2}) ? platform.system : platform.stage;
    std::vector<Node*> targets;
    gatherTargets(*stage.root().node(), targets);
    for (std::size_t tries = targets.size(); tries > 0; --tries) {
      Node* target = targets[anyOf(targets.size())];
      const Point at = pointIn(target->stageBounds());
      // Another node may cover the chosen point, so it counts only if the node hit there is the
      // target or lies beneath it.
      for (const Node* touched = stage.hitTest(at).node(); touched; touched = touched->parent) {
        if (touched == target) return at;
      }
    }
    return anywhere();
  }

  void scribble(Stage& stage) {
    if (oneIn(6)) return stage.enter();
    oneIn(3) ? stage.backspace() : stage.type(scribbles[anyOf(std::size(scribbles))]);
  }

  Player& player_;
  Random whim_;
  std::optional<Point> finger_;  // while it is down
};

}  // namespace

std::set<std::string> monkeyAbout(Player& player, int64_t frames, uint64_t seed) {
  Monkey monkey(player, seed);
  std::set<std::string> reached;
  for (int64_t frame = 0; frame < frames; ++frame) {
    monkey.act();
    // Stops before a restart or another frame, leaving the typo for runCommand to report.
    if (!player.platform().stage.typos().empty()) break;
    if (player.platform().exitCode()) player.restart();
    player.runFrame();
    if (const std::string_view label = player.game().root.label(); !label.empty()) reached.emplace(label);
  }
  // Leaves the game in the foreground for the script lines that follow.
  if (!player.platform().inForeground()) player.platform().activate();
  return reached;
}

}  // namespace solvane::drive
