#include "app/lifecycle.h"

#include "state/saturating.h"

namespace solvane {
namespace {

constexpr Whole ratingReward = 50;  // gems

class Lifecycle : public Feature {
public:
  explicit Lifecycle(Game& owner) : Feature(owner) {
    game.platform.onDeactivate = [this] { handleDeactivate(); };
    game.platform.onActivate = [this] { handleActivate(); };
    // Where there are no ads, nothing can fail to come.
    if (game.platform.ads().supported()) game.platform.ads().onFailure = [this] { onFailedReceiveAd(); };
  }

private:
  // Nothing is saved here, on purpose: only a request saves.
  void handleDeactivate() {
    root["adload"].close();
    game.jukebox.stopTune();
    rec.musicplay = yes;
  }

  void handleActivate() {
    root["adload"].close();
    game.jukebox.changeTune(tuneOfScreen(rec));
    if (rec.rater == Rating::storeOpened && rec.o8 <= no) payForRating();
  }

  void payForRating() {
    root["rategame"].stopAt("thanks");  // placed only at home
    addTo(rec.o1, ratingReward);
    rec.o8 = yes;
    rec.rater = Rating::rewarded;
    rec.savegame = yes;
  }

  void onFailedReceiveAd() {
    if (rec.mapx > Screen::main) rec.adreward = Video::idle;
    rec.app = no;
  }
};

}  // namespace

void addLifecycle(Game& game) { game.add<Lifecycle>(); }

}  // namespace solvane
