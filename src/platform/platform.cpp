/*
 * Drives the game's stage and the system stage above it as one. Both tick together and get each
 * slide, but a release goes only to the one under the finger while the other lets go. In the
 * background neither ticks.
 */
#include "platform/platform.h"

namespace solvane {

// Members are built in declared order: `folder_` comes before the stores that take their paths
// from it, and `system` before `ads_` and `gameServices_`, which use it.
Platform::Platform(Assets& gameAssets, Devices devices, const std::filesystem::path& dataFolder, bool adsSupported)
    : folder_(dataFolder),
      assets(gameAssets),
      audio(devices.audio),
      web(devices.web),
      random(devices.random),
      stage(gameAssets.clip("root")),
      store(folder_ / "solvanesave", [this] { folder_.reclaim(); }),
      secrets(store, folder_ / "solvanekey"),
      system(gameAssets.clip("system")),
      browser_(devices.browser),
      ads_(system, adsSupported),
      gameServices_(folder_ / "solvanetrophies", system.root(), [this] { folder_.reclaim(); }) {}

void Platform::openPage(std::string_view address) {
  const bool shipped = address.find("://") == std::string_view::npos;
  browser_.open(shipped ? "file://" + percentEncode((assets.folder() / address).string(), "/") : std::string(address));
}

void Platform::tick() {
  if (!inForeground_) return;
  stage.tick();
  system.tick();
}

void Platform::activate() {
  // The handler still finds `inForeground()` false here, as the one in `deactivate()` still finds
  // it true.
  onActivate();
  inForeground_ = true;
}

// The finger is followed on whichever stage it pressed.
void Platform::slide(Point at) {
  stage.slide(at);
  system.slide(at);
}

void Platform::release(Point at) {
  Stage& under = stageUnder(at);
  (&under == &stage ? system : stage).letGo();
  under.release(at);
}

// A finger still down is forgotten: nothing stays held through the background.
void Platform::deactivate() {
  stage.letGo();
  system.letGo();
  onDeactivate();
  inForeground_ = false;
}

Scene Platform::scene() const {
  Scene sprites;
  addToScene(stage, sprites);
  addToScene(system, sprites);
  return sprites;
}

}  // namespace solvane
