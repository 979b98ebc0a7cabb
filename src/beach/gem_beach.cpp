#include "app/gem_meter.h"
#include "beach/beach.h"

namespace solvane {

void addGemBeach(Game& game) {
  game.onCue("openNoGems", [&game](Clip popup) {
    game.closeOnRelease(popup["closebt"], popup);
    showGemMeter(game.rec, popup["gemshow"]);
  });
}

}  // namespace solvane
