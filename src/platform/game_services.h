// What the game asks of a store's achievements and leaderboards. The identifiers are build settings.
#pragma once

#include <cstdint>
#include <string_view>

namespace solvane {

class GameServices {
public:
  virtual ~GameServices() = default;

  virtual void signIn() = 0;
  virtual void unlockAchievement(std::string_view id) = 0;
  virtual void submitScore(std::string_view boardId, int64_t score) = 0;
  virtual void showAchievements() = 0;
  virtual void showLeaderboards() = 0;
};

}  // namespace solvane
