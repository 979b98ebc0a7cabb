// The desktop has no ad network. In place of a video this shows a postcard of the island for three seconds.
#pragma once

#include <optional>

#include "platform/ad_service.h"
#include "platform/clips/stage.h"

namespace solvane {

class PostcardAds : public AdService {
public:
  enum class Outcome { reward, closed, failure };

  // `system` is the stage that lies over the game's.
  PostcardAds(Stage& system, bool supported);

  bool supported() const override { return supported_; }
  void initialise(std::string_view /*unit*/) override {}
  void showInterstitial(std::string_view unit) override;
  void loadRewardedVideo(std::string_view unit) override;
  bool rewardedVideoReady() const override;
  void showRewardedVideo() override;

  // Ends whatever is playing, and sends this notification in place of its own.
  void report(Outcome outcome);

private:
  Stage& system_;
  bool supported_;
  std::optional<int64_t> readyAt_;
  bool rewarding_ = false;
};

}  // namespace solvane
