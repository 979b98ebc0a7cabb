// What each of the 150 units is, from data/roster.tsv and data/cast.tsv, and what its rarity band allows.
#pragma once

#include <array>
#include <string>

#include "platform/assets/assets.h"
#include "state/record.h"

namespace solvane {

// The rest have no name and are never drawn.
inline constexpr int unitsInPlay = 145;

struct RarityBand {
  Whole rarity, firstUnit, lastUnit;
  Whole affectionCap, levelCap;
  double affectionFactor;  // what a point of affection adds to the stats; the cap triples them
};

inline constexpr std::array rarityBands{
    RarityBand{1, 1, 15, 500, 400, 0.004},      RarityBand{2, 16, 30, 1000, 420, 0.002},
    RarityBand{3, 31, 45, 2000, 440, 0.001},    RarityBand{4, 46, 60, 5000, 460, 0.0004},
    RarityBand{5, 61, 120, 10000, 480, 0.0002}, RarityBand{6, 121, 150, 20000, 500, 0.0001}};

const RarityBand& bandOf(Whole unit);

// The affection bonus in percent, cut to one decimal ("0", "49.2", "199.9"), and "200" from the band's cap on: the
// same text on the unit details and at the beach place.
std::string affectionPercentText(Whole unit, Whole affection);

// At boot: rarity, element, gender group and size.
void writeRosterTraits(Record& rec, const Assets& assets);

// At the title: names, skills, base stats and default looks.
void completeRoster(Record& rec, const Assets& assets);

}  // namespace solvane
