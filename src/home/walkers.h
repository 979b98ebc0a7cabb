// The active party strolling on the home beach. Tapped, a walker stops to react, and may hand over a shell or a gem.
#pragma once

#include <array>

#include "app/figure.h"
#include "app/game.h"

namespace solvane {

class Walkers : public Feature {
public:
  using Feature::Feature;

  void setUp();

  // On every frame of every screen.
  void countDownTaps();
  // On every frame at home.
  void step();

private:
  void act(int k, const Clip& walker);
  void walk(int k, const Clip& walker);
  void tapperx(int k);
  void showFind(int k, std::string_view what);

  // By walker, from 1: each is looked for by name again only once it has left the stage.
  std::array<Clip, partySize + 1> walkers_, hitboxes_;
  std::array<FigureParts, partySize + 1> figures_;
  Clip leftBlock_, rightBlock_;
};

}  // namespace solvane
