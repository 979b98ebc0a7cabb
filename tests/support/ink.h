// Where the texts on show are drawn, from their pixels, as a 720 x 1200 window shows them: for tests of what a
// player can read, and of what stands clear of what.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/clips/stage.h"
#include "platform/display/raster.h"
#include "platform/display/scene.h"

namespace solvane {

inline constexpr double shotScale = 720.0 / stageWidth;  // window pixels to the stage unit

struct InkedText {
  std::string text;
  Rect ink;            // on the stage, outline and all
  double glyphPixels;  // how tall its letters stand in the window, outline apart
  bool cut = false;    // shortened with an ellipsis
};

inline std::vector<InkedText> textsOnShow(const Stage& stage) {
  Scene scene;
  addToScene(stage, scene);
  std::vector<InkedText> texts;
  for (const Sprite& sprite : scene) {
    if (!sprite.box || sprite.foreseen || sprite.alpha <= 0 || sprite.text.empty()) continue;
    const double scale = shotScale * sprite.scale;
    const auto drawn = [&](const TextBox& box, const std::string& text) {
      return rasterise(box, text, sprite.textColour, false, scale);
    };
    const Bitmap whole = drawn(*sprite.box, sprite.text);
    if (whole.pixels.empty()) continue;
    const Rect own = whole.extent();
    TextBox bare = *sprite.box;
    bare.style.edge = bare.style.drop = 0;
    const Bitmap letters = drawn(bare, sprite.text);
    // An ellipsis hides how the text ends: another last letter changes nothing drawn.
    std::string otherEnd = sprite.text;
    otherEnd.back() = otherEnd.back() == 'W' ? 'M' : 'W';
    const Rect ink = sprite.toStage * Rect{own.left / scale, own.top / scale, own.right / scale, own.bottom / scale};
    const double tall = letters.height / scale * std::abs(sprite.toStage.d) * shotScale;
    texts.push_back({sprite.text, ink, tall, drawn(bare, otherEnd).pixels == letters.pixels});
  }
  return texts;
}

// The text on show that reads exactly so; fails the test if there is none or more than one.
inline InkedText inkOf(const std::vector<InkedText>& texts, const std::string& text) {
  const auto count = std::ranges::count(texts, text, &InkedText::text);
  EXPECT_EQ(count, 1) << '"' << text << "\" on show";
  const auto found = std::ranges::find(texts, text, &InkedText::text);
  return found == texts.end() ? InkedText{} : *found;
}

}  // namespace solvane
