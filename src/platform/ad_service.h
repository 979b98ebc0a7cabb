// What the game asks of an ad network.
#pragma once

#include <functional>
#include <string_view>

namespace solvane {

class AdService {
public:
  virtual ~AdService() = default;

  virtual bool supported() const = 0;

  // Creates the banner, hidden. Every player has premium status, so it is never shown.
  virtual void initialise(std::string_view bannerUnit) = 0;

  // Shown as soon as it has loaded.
  virtual void showInterstitial(std::string_view unit) = 0;

  virtual void loadRewardedVideo(std::string_view unit) = 0;
  virtual bool rewardedVideoReady() const = 0;
  virtual void showRewardedVideo() = 0;

  // Notifications, which arrive between frames.
  std::function<void(std::string_view rewardType)> onReward = [](std::string_view) {};
  std::function<void()> onVideoClosed = [] {};
  std::function<void()> onFailure = [] {};
};

}  // namespace solvane
