// Everything that the game needs of the machine it runs on, and the way in for whatever drives it: a window or a
// script.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>

#include "platform/assets/assets.h"
#include "platform/browser.h"
#include "platform/clips/stage.h"
#include "platform/display/scene.h"
#include "platform/random.h"
#include "platform/sound/audio.h"
#include "platform/standins/local_game_services.h"
#include "platform/standins/postcard_ads.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/secrets.h"
#include "platform/web/web.h"

namespace solvane {

// The parts that differ between a player's game and a scripted one.
struct Devices {
  Audio& audio;
  Web& web;
  Browser& browser;
  Random& random;
};

class Platform {
public:
  Platform(Assets& gameAssets, Devices devices, const std::filesystem::path& dataFolder, bool adsSupported);

private:
  DataFolder folder_;

public:
  // For the game.
  const Assets& assets;
  Audio& audio;
  Web& web;
  Random& random;
  Stage stage;
  Store store;
  Secrets secrets;
  AdService& ads() { return ads_; }
  GameServices& gameServices() { return gameServices_; }

  // An address without a scheme is a page among the assets.
  void openPage(std::string_view address);
  void exit(int code) { exitCode_ = code; }

  std::function<void()> onActivate = [] {};
  std::function<void()> onDeactivate = [] {};

  // For the driver. The platform's own views lie on a stage over the game's, and are first to get a tap.
  Stage system;
  PostcardAds& standInAds() { return ads_; }

  // Does nothing in the background.
  void tick();
  void press(Point at) { stageUnder(at).press(at); }
  void slide(Point at);
  void release(Point at);
  void activate();
  void deactivate();

  bool inForeground() const { return inForeground_; }
  std::optional<int> exitCode() const { return exitCode_; }
  Scene scene() const;

private:
  Stage& stageUnder(Point at) { return system.hitTest(at) ? system : stage; }

  Browser& browser_;
  PostcardAds ads_;
  LocalGameServices gameServices_;
  bool inForeground_ = true;
  std::optional<int> exitCode_;
};

}  // namespace solvane
