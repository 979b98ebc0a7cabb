// What a stage looks like at this moment, as a flat list for the renderer. Making it changes nothing.
#pragma once

#include <string>
#include <vector>

#include "platform/clips/definition.h"

namespace solvane {

class Stage;

// One picture or one text.
struct Sprite {
  const Picture* picture = nullptr;
  const TextBox* box = nullptr;
  std::string text;
  Colour textColour;
  bool caret = false;

  Matrix toStage;
  double alpha = 1;
  Tint tint;
  double light = 1;  // the share of its colour that shows: less on a button held down
  bool additive = false;
  Rect crop = stageRect;

  double scale = 1;       // at which it rests, flourishes apart: the size worth rasterising
  bool zooming = false;   // that scale changes from frame to frame
  bool moving = false;    // so it should not be snapped to whole pixels
  bool foreseen = false;  // not drawn: it is to be shown soon, and its picture is made ahead
};

// From back to front, with the foreseen among them.
using Scene = std::vector<Sprite>;

void addToScene(const Stage& stage, Scene& scene);

}  // namespace solvane
