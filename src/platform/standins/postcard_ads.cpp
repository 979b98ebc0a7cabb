/*
 * Plays a postcard on the system stage in place of an ad. A rewarded one must be loaded and waited
 * for, and reports when its cue comes.
 */
#include "platform/standins/postcard_ads.h"

namespace solvane {
namespace {

constexpr int64_t loadingFrames = 45;
constexpr std::string_view rewardType = "gembeach";

}  // namespace

PostcardAds::PostcardAds(Stage& system, bool supported) : system_(system), supported_(supported) {
  system.onCue("postcardOver", [this](const Clip&) {
    // An interstitial plays the same postcard without setting `rewarding_`.
    if (!rewarding_) return;
    report(Outcome::reward);
    report(Outcome::closed);
  });
}

void PostcardAds::showInterstitial(std::string_view /*unit*/) { system_.root()["postcard"].playFrom("start"); }

// Loaded at clock 100, it is ready from 145; loading again restarts the wait.
void PostcardAds::loadRewardedVideo(std::string_view /*unit*/) { readyAt_ = system_.clock() + loadingFrames; }

bool PostcardAds::rewardedVideoReady() const { return readyAt_ && system_.clock() >= *readyAt_; }

void PostcardAds::showRewardedVideo() {
  if (!rewardedVideoReady()) return;
  // One load allows one showing.
  readyAt_.reset();
  rewarding_ = true;
  system_.root()["postcard"].playFrom("start");
}

void PostcardAds::report(Outcome outcome) {
  // Cleared before the game's handler runs.
  rewarding_ = false;
  system_.root()["postcard"].close();
  switch (outcome) {
    case Outcome::reward: return onReward(rewardType);
    case Outcome::closed: return onVideoClosed();
    case Outcome::failure: return onFailure();
  }
}

}  // namespace solvane
