// The meter that wins fill, and that opens the gem beach run when it is full.
#pragma once

#include <algorithm>

#include "platform/clips/clip.h"
#include "state/record.h"

namespace solvane {

inline constexpr Whole fullMeter = 5;

inline bool gemMeterFull(const Record& rec) { return rec.gembeach >= fullMeter; }

inline void showGemMeter(const Record& rec, const Clip& meter) { meter.stopAt(std::min(rec.gembeach, fullMeter) + 1); }

// Spends the whole meter, however far past full it is.
inline void openGemBeach(Record& rec, const Clip& root) {
  root["gembeachh"].open();
  rec.gembeach = 0;
}

}  // namespace solvane
