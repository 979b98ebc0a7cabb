// The things that stand about on the home beach, which panels and the tutorial clear away. For home only.
#pragma once

#include "platform/clips/clip.h"
#include "state/codes.h"

namespace solvane {

inline void showWalkers(const Clip& root, bool shown) {
  for (int k = 1; k <= partySize; ++k) root.nth("char", k).setVisible(shown);
}

// The walkers, the side bar and the three home buttons.
inline void showHomeLayer(const Clip& root, bool shown) {
  showWalkers(root, shown);
  root["sidebar"].setVisible(shown);
  root["stuffs"].setVisible(shown);
}

}  // namespace solvane
