/*
 * Takes a rewarded video from loading to payment. `adreward` goes from idle to loading to ready,
 * and back to idle once the video is rewarded or closed, which also starts the cooldown before the
 * next load. The prize has a flag of its own, so it outlasts that cycle and can wait for home to
 * be shown. The gems are paid only when the popup is claimed.
 */
#include "home/rewarded_video.h"

#include <utility>

#include "app/overlays.h"
#include "settings.h"
#include "state/saturating.h"

namespace solvane {
namespace {

// Counted in frames: Home's loop calls coolDown once on each, whatever the screen.
constexpr Whole cooldownFrames = 7000;
constexpr std::string_view payingRewardType = "gembeach";

}  // namespace

RewardedVideo::RewardedVideo(Game& owner) : Feature(owner) {
  game.onCue("openAdPrize", [this](const Clip& popup) { showPrize(popup); });
}

void RewardedVideo::setUp() {
  withdrawOffer();
  root["freegembt"].onRelease([this] { freegembtx(); });
  if (rec.app != yes) return;
  // A video loaded on an earlier visit is still ready, so its button is brought back after the
  // withdrawal above.
  if (rec.adreward == Video::ready) offer();
  ads_.onReward = [this](std::string_view rewardType) { onRewardReceived(rewardType); };
  ads_.onVideoClosed = [this] { onRewardVideoClosed(); };
}

void RewardedVideo::coolDown() {
  if (Whole& cooldown = rec.highscore[Score::videoCooldown]; cooldown > 0) --cooldown;
}

void RewardedVideo::step() {
  if (rec.app != yes) return;
  // Loading begins when the cooldown is down to 1, so a video may be on its way just before the
  // wait is over.
  if (rec.adreward == Video::idle && rec.highscore[Score::videoCooldown] < 2 && rec.tutorialOver()) {
    ads_.loadRewardedVideo(testingAds() ? settings::testVideoUnit : settings::videoUnit);
    rec.adreward = Video::loading;
  }
  // Not an else: a video that is ready at once can be offered in the same frame in which it was
  // asked for.
  if (rec.adreward == Video::loading && ads_.rewardedVideoReady()) {
    rec.adreward = Video::ready;
    offer();
  }
  if (offerWaiting_) offer();
}

bool RewardedVideo::testingAds() const { return !settings::adTestName.empty() && rec.namex == settings::adTestName; }

void RewardedVideo::offer() {
  // During the tutorial the offer is only remembered, and step tries again on each home frame
  // until the tutorial is over.
  offerWaiting_ = !rec.tutorialOver();
  if (offerWaiting_) return;
  root["freegembt"].playFrom("offered");
  root["freegembt"].show();
}

void RewardedVideo::withdrawOffer() {
  offerWaiting_ = false;
  root["freegembt"].hide();
  root["freegembt"].stopAt("idle");
}

void RewardedVideo::freegembtx() {
  // Asked again at the tap, since the button alone does not prove that the video can still be
  // shown.
  if (rec.app != yes || !ads_.rewardedVideoReady()) return;
  raiseAdCover(game);
  ads_.showRewardedVideo();
  withdrawOffer();
}

void RewardedVideo::onRewardReceived(std::string_view rewardType) {
  // Adds to the flag and never clears it, so a reward of another type does not cancel a waiting
  // prize. Two rewards before home is shown still open one popup.
  prizeWaiting_ |= rewardType == payingRewardType || testingAds();
  if (rec.mapx == Screen::home) openWaitingPrize();
  // Ends the cycle on the reward itself, without relying on the closing callback; if that comes
  // too, it sets the same values again.
  onRewardVideoClosed();
}

void RewardedVideo::onRewardVideoClosed() {
  rec.highscore[Score::videoCooldown] = cooldownFrames;
  rec.adreward = Video::idle;
  withdrawOffer();
}

void RewardedVideo::openWaitingPrize() {
  if (std::exchange(prizeWaiting_, false)) root["adprize"].open();
}

void RewardedVideo::showPrize(const Clip& popup) {
  // Rolled once per popup and copied into the handler, so the number shown is the number paid.
  const Whole wingems = game.roll(5, 9);
  popup["gemsx"].setText(std::to_string(wingems));
  popup["claimbt"].onRelease([=, this] {
    game.click();
    addTo(rec.o1, wingems);
    rec.savegame = yes;
    popup.close();
  });
}

}  // namespace solvane
