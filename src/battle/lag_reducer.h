// The part of the lag reducer that both the pause panel and the story battle's set-up apply.
#pragma once

#include "platform/clips/clip.h"
#include "state/record.h"

namespace solvane {

// While it is on, the five slot panels have no heads.
inline void applyLagReducer(const Record& rec, const Clip& storyui) {
  for (int k = 1; k <= partySize; ++k) {
    for (const char* part : {"head", "backhair"}) storyui.nth("s", k)[part].setVisible(rec.lagreducer != yes);
  }
}

}  // namespace solvane
