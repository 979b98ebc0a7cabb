// The desktop has no store account. This keeps achievements and best scores in the data folder, and lists them.
#pragma once

#include <filesystem>
#include <span>

#include "platform/clips/clip.h"
#include "platform/game_services.h"
#include "platform/storage/store.h"

namespace solvane {

class LocalGameServices : public GameServices {
public:
  // `system` is the root of the stage that lies over the game's; `ready` comes before each write, as for a Store.
  LocalGameServices(const std::filesystem::path& file, Clip system, std::function<void()> ready = {})
      : store_(file, std::move(ready)), system_(std::move(system)) {}

  void signIn() override {}
  void unlockAchievement(std::string_view id) override { submitScore(id, 1); }
  void submitScore(std::string_view boardId, int64_t score) override;
  void showAchievements() override;
  void showLeaderboards() override;

private:
  void open(const Clip& view, std::span<const std::string_view> ids);
  void turnTo(int page, const Clip& view, std::span<const std::string_view> ids);

  Store store_;
  Clip system_;
  int page_ = 0;
};

}  // namespace solvane
