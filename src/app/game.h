// What every screen works with: the record, the root clip, sound, chance, and the way to another screen.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/jukebox.h"
#include "platform/platform.h"
#include "state/record.h"
#include "state/save.h"

namespace solvane {

class Game {
public:
  explicit Game(Platform& host);
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;
  ~Game() = default;

  Platform& platform;
  Record rec;
  const Clip root;
  Jukebox jukebox;
  SaveFile saveFile;

  // The set-up of the screen at that label of the root; `mapx` is set before it runs.
  void addScreen(std::string_view label, Whole mapx, std::function<void()> setUp);
  bool hasScreen(std::string_view label) const { return screens_.contains(label); }

  // What is put right whenever that screen is left for another, by whatever way.
  void onLeave(std::string_view label, std::function<void()> tidyUp);

  // Enters a screen and runs its set-up: at once, or, if asked from inside a set-up, when that one has finished.
  // The screen already shown is not entered again.
  void jump(std::string_view label);

  // Makes a Feature that lasts as long as the game.
  template <class T>
  T& add() {
    const auto feature = std::make_shared<T>(*this);
    features_.push_back(feature);
    return *feature;
  }

  // What a `cue` in a clip file does; the handler is given the clip that reached it.
  void onCue(std::string_view name, std::function<void(Clip)> handler) {
    platform.stage.onCue(name, std::move(handler));
  }

  void click() { jukebox.play(clicksfx); }
  Whole roll(Whole low, Whole high) { return platform.random.between(low, high); }

  // Buttons that do nothing but click, and close their panel or open a web page.
  void closeOnRelease(const Clip& button, const Clip& panel);
  void linkOnRelease(const Clip& button, std::string_view address);

private:
  struct ScreenEntry {
    Whole mapx = 0;
    std::function<void()> setUp;
  };

  std::map<std::string, ScreenEntry, std::less<>> screens_;
  std::map<std::string, std::function<void()>, std::less<>> leaving_;
  std::vector<std::shared_ptr<void>> features_;
  bool settingUp_ = false;
  std::optional<std::string> nextScreen_;
};

// The base of a screen, a panel or a step, so that its code reads `rec.gold`, `root["news"]` and `game.click()`.
class Feature {
public:
  explicit Feature(Game& owner) : game(owner), rec(owner.rec), root(owner.root) {}
  Feature(const Feature&) = delete;
  Feature& operator=(const Feature&) = delete;
  ~Feature() = default;

protected:
  Game& game;
  Record& rec;
  const Clip& root;
};

}  // namespace solvane
