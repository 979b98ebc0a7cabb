// One script's game, with a finger to play it and eyes to read it.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/game.h"
#include "script.h"
#include "scripted_devices.h"
#include "services/services.h"
#include "temporary_folder.h"

namespace solvane::drive {

struct Options {
  uint64_t seed = 1;
  std::string dataFolder, server;
  bool noAds = false;
};

// Whatever cannot be done or found throws a Failure.
class Player {
public:
  Player(Assets& assets, const Options& options);
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;
  ~Player();

  Platform& platform() { return *platform_; }
  Game& game() { return *game_; }
  // The data folder that the game is saved in.
  const std::filesystem::path& folder() const { return folder_; }

  // Drops the game without a save and boots it again, on the same store or on an empty one.
  void restart();
  void wipe();

  void runFrame();

  // Makes the save store refuse every write, as a folder that cannot be written to does, or take them again. A script
  // makes it writable again before a restart.
  void setWritable(bool writable);

  // The clip at a path, or an empty one. A path that begins with "system." is among the platform's own views.
  Clip find(std::string_view path) const;

  // A stage point at which a finger would touch the clip, if there is one.
  static std::optional<Point> reach(const Clip& clip);

  void press(std::string_view path);
  void slide(std::string_view path);
  void release(std::string_view path);
  void tap(std::string_view path);

  Value probe(std::string_view name);

  // The script's own services, which outlive a restart or a wipe.
  services::Services localServices;
  LoadedDice dice;
  NotedAudio audio;
  NotedBrowser browser;
  ScriptedWeb web;

private:
  void boot();
  void drop();
  std::pair<Stage&, Point> aimAt(std::string_view path) const;
  Value probeClip(std::string_view path, std::string_view property) const;
  Value probePlatform(std::string_view name);

  Assets& assets_;
  Options options_;
  TemporaryFolder scratch_;
  std::filesystem::path folder_;
  std::unique_ptr<Platform> platform_;
  std::unique_ptr<Game> game_;
};

}  // namespace solvane::drive
