// A video for a few gems: loading it, the free-gem button that offers it, and the popup that pays for it.
#pragma once

#include "app/game.h"

namespace solvane {

class RewardedVideo : public Feature {
public:
  explicit RewardedVideo(Game& owner);

  void setUp();

  // On every frame of every screen.
  void coolDown();
  // On every frame at home.
  void step();

  // A reward may arrive on any screen; its prize waits until home is shown.
  void openWaitingPrize();

private:
  bool testingAds() const;
  void offer();
  void withdrawOffer();
  void freegembtx();
  void onRewardReceived(std::string_view rewardType);
  void onRewardVideoClosed();
  void showPrize(const Clip& popup);

  AdService& ads_ = game.platform.ads();
  bool offerWaiting_ = false;  // for the tutorial to end
  bool prizeWaiting_ = false;
};

}  // namespace solvane
