// The real game with its real assets, for tests that a .drive scenario cannot express.
#pragma once

#include <gtest/gtest.h>

#include "drive/commands.h"
#include "platform/assets/files.h"
#include "platform/strings.h"

namespace solvane {

inline Assets& realAssets() {
  static Assets assets(findAssetFolder());
  return assets;
}

// A newly booted game, with the opening about to play.
class RealGame : public testing::Test {
protected:
  // Runs lines of the drive language; one that does not hold throws.
  void drive(std::string_view script) {
    for (std::string_view line : split(script, '\n')) {
      if (const auto command = drive::wordsOf(line); !command.empty()) drive::runCommand(player, screen_, command);
    }
  }

  Record& rec() { return player.game().rec; }

  drive::Player player{realAssets(), {}};

private:
  drive::LazyScreen screen_;
};

}  // namespace solvane
