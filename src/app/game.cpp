/*
 * Keeps the screens by label and moves the game between them. A jump runs the tidy-up of the
 * screen being left, sends the root to the new label, sets `mapx` and then runs the new set-up.
 */
#include "app/game.h"

#include <stdexcept>
#include <utility>

#include <fmt/core.h>

namespace solvane {

Game::Game(Platform& host)
    : platform(host), root(host.stage.root()), jukebox(rec, host.audio), saveFile(rec, host.store, host.secrets) {}

void Game::addScreen(std::string_view label, Whole mapx, std::function<void()> setUp) {
  screens_[std::string(label)] = {mapx, std::move(setUp)};
}

void Game::onLeave(std::string_view label, std::function<void()> tidyUp) {
  leaving_[std::string(label)] = std::move(tidyUp);
}

void Game::jump(std::string_view label) {
  if (!hasScreen(label)) throw std::logic_error(fmt::format("there is no screen \"{}\"", label));
  nextScreen_ = label;
  // A jump made while another is under way just leaves its label in `nextScreen_`, and the outer
  // call's loop takes it up. If several are asked for meanwhile, the last one wins.
  if (std::exchange(settingUp_, true)) return;
  while (const auto next = std::exchange(nextScreen_, std::nullopt)) {
    if (*next == root.label()) continue;
    if (const auto left = leaving_.find(root.label()); left != leaving_.end()) left->second();
    const ScreenEntry& screen = screens_.at(*next);
    root.stopAt(*next);
    rec.mapx = screen.mapx;
    screen.setUp();
  }
  settingUp_ = false;
}

void Game::closeOnRelease(const Clip& button, const Clip& panel) {
  // The panel is captured by value, because the handler runs long after this reference parameter
  // is gone.
  button.onRelease([this, panel] {
    click();
    panel.close();
  });
}

void Game::linkOnRelease(const Clip& button, std::string_view address) {
  // Copied into a string, as the handler may outlive the text behind the view.
  button.onRelease([this, address = std::string(address)] {
    click();
    platform.openPage(address);
  });
}

}  // namespace solvane
