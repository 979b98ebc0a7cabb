// The codes of the reveal's state.
#pragma once

#include "state/record.h"

namespace solvane {

// `startopen`
namespace Reveal {
inline constexpr Whole waiting = 1, opening = 2, allOpen = 3, singleOpened = 5, singleShown = 6;
}

// `starsound`
namespace OpeningSound {
inline constexpr Whole none = 1, common = 2, fiveStar = 3, sixStar = 4;
}

}  // namespace solvane
