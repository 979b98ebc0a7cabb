// The game's tunes and effects: the library name of each, and the volume at which it plays.
#pragma once

#include <array>
#include <string_view>

namespace solvane {

// A piece of music for the jukebox. The name is a view and owns nothing, so it must point at text
// that lasts, as the literals below do.
struct Tune {
  std::string_view library;
  double volume = 1;

  // Gives a copy and leaves the constant alone: menux at 0.6 comes back as the same library name
  // at 1.
  constexpr Tune atFullVolume() const { return {library, 1}; }
};

// Kept a type apart from Tune, so that the compiler refuses an effect where changeTune wants a
// tune, and a tune where play wants an effect.
struct Effect {
  std::string_view library;
  double volume = 1;
};

// A share of full volume, which is 1.
inline constexpr double softer = 0.6;

// Entries without a second value play at full volume. The screen's tune is picked from these by
// tuneOfScreen, with menux for screens that have none of their own.
inline constexpr Tune menux{"menumusic", softer}, gachamusicx{"gachamusic"}, solvanemusicx{"solvanemusic"},
    shopmusicx{"shopmusic"}, battlemusicx{"battlemusic"}, relaymusicx{"relaymusic"}, gemmusicx{"gemmusic"},
    bossmusicx{"bossmusic"}, minimusicx1{"minimusic1", softer}, minimusicx2{"minimusic2"};

// Buttons and pick-ups. The second click is that of a start or a claim.
inline constexpr Effect clicksfx{"clickxx"}, clicksfx2{"clickx2"}, buysfx{"buysound", softer}, gemflicksfx{"gemflick"},
    coinflicksfx{"coinflick"};

// The gacha.
inline constexpr Effect openstarsfx{"openstarx"}, openstar5sfx{"openstar5x"}, openstar6sfx{"openstar6x"},
    chestdropsfx{"chestdropx"}, chestopensfx{"chestopenx"};

// Battles.
inline constexpr Effect dodgesfxx{"dodgesfx"}, burstsfx{"burstsfxx"}, summonsfx{"summonsfxx"}, healsfx{"healx"},
    victorysfx{"victoryx"}, defeatsfx{"defeatx"};
// Indexes start at 0 while the library names start at 1, so critsfxx[0] is "critsfx1". The same
// holds for the other numbered sets.
inline constexpr std::array critsfxx{Effect{"critsfx1", softer}, Effect{"critsfx2", softer}};
inline constexpr std::array hitsfxx{Effect{"hitsfx1"}, Effect{"hitsfx2"}, Effect{"hitsfx3"}};

// The beach place.
inline constexpr Effect solvaneokaysfx{"rokayx"}, solvanemadsfx{"rmadx"}, solvanegoodsfx{"rgoodx"},
    solvanebestsfx{"rbestx"}, affcakesfx{"affcakesfxx"};

// Mini-games.
inline constexpr Effect surfjumpsfx{"surfjumpx"}, surfwavesfx{"surfwavex"}, surfflipsfx{"surfflipx"},
    surfdeadsfx{"surfdeadx"}, volleyhitsfx{"volleyballsfxx"}, rockhitsfx{"rockhitx"};
inline constexpr std::array hitmelonsfx{Effect{"hitmelon1x"}, Effect{"hitmelon2x"}, Effect{"hitmelon3x"}};
// Valid indexes are 0 to 5; countersfx[5] is "counter6".
inline constexpr std::array countersfx{Effect{"counter1"}, Effect{"counter2"}, Effect{"counter3"},
                                       Effect{"counter4"}, Effect{"counter5"}, Effect{"counter6"}};

// Boot looks up the sound file of each entry here. A new tune must be added by hand, or a missing
// file will not show until the tune is played.
inline constexpr std::array allTunes{menux,       gachamusicx, solvanemusicx, shopmusicx,  battlemusicx,
                                     relaymusicx, gemmusicx,   bossmusicx,    minimusicx1, minimusicx2};

// The same check for effects. Sets are listed element by element, so a set that grows needs its
// new entries here too.
inline constexpr std::array allEffects{
    clicksfx,       clicksfx2,     buysfx,         gemflicksfx,    coinflicksfx,   openstarsfx,    openstar5sfx,
    openstar6sfx,   chestdropsfx,  chestopensfx,   dodgesfxx,      burstsfx,       summonsfx,      healsfx,
    victorysfx,     defeatsfx,     critsfxx[0],    critsfxx[1],    hitsfxx[0],     hitsfxx[1],     hitsfxx[2],
    solvaneokaysfx, solvanemadsfx, solvanegoodsfx, solvanebestsfx, affcakesfx,     surfjumpsfx,    surfwavesfx,
    surfflipsfx,    surfdeadsfx,   volleyhitsfx,   rockhitsfx,     hitmelonsfx[0], hitmelonsfx[1], hitmelonsfx[2],
    countersfx[0],  countersfx[1], countersfx[2],  countersfx[3],  countersfx[4],  countersfx[5]};

}  // namespace solvane
