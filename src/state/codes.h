// Names for the numbers that fields of the record hold.
#pragma once

#include <cstdint>

namespace solvane {

// Flags and requests.
inline constexpr int64_t no = 1, yes = 2;

inline constexpr int unitCount = 150;
inline constexpr int shopItemCount = 84;  // `d1` to `d84`: twelve swimsuits, then twelve items to each decoration slot
inline constexpr int partySize = 5;
inline constexpr int maxOpponents = 3;   // in a quest battle
inline constexpr int64_t notOwned = -1;  // as a unit's affection `c`

// `mutemusic`, `mutesfx`
namespace Switch {
inline constexpr int64_t on = 1, off = 2;
}

// `tutorial`
namespace Tutorial {
inline constexpr int64_t running = 1, over = 2;
}

// `tutorialx`
namespace TutorialStep {
inline constexpr int64_t notBegun = 1, intro = 2, backFromGacha = 3, homeAgain = 4, units = 5, play = 6, quest = 7;
}

// `mapx`
namespace Screen {
inline constexpr int64_t boot = 1, loaddata = 2, main = 3, home = 4, units = 5, team = 6, collection = 7, play = 8,
                         quest = 9, minigames = 10, parade = 11, shop = 12, gacha = 14, story = 15, challenge = 16,
                         ranking = 17, lastMenu = 23, chatroom = 24, gachaplay = 25, solvane = 26, battle = 27,
                         relay = 28, surf = 29, volleyball = 30, watermelon = 31, tube = 32, treasure = 33,
                         counter = 34, storybattle = 35, gacharetry = 77, tutgacha = 85, transit = 999;
}

// `gamemode`
namespace Mode {
inline constexpr int64_t quest = 1, minigame = 2, relay = 3, story = 4, challenge = 5;
}

// `questdifficulty` and `storydifficulty`; a mini-game's `difficulty` is only easy or hard.
namespace Difficulty {
inline constexpr int64_t easy = 1, hard = 2, lunatic = 3;
}

// A mini-game is played easy or hard; any other stored difficulty plays as hard.
inline constexpr bool playsHard(int64_t minigameDifficulty) { return minigameDifficulty != Difficulty::easy; }

// `still`: how the volleyball player moves.
namespace Stance {
inline constexpr int64_t standing = 1, running = 2;
}

// `backx`: where home sends the player on to.
namespace Forward {
inline constexpr int64_t none = 1, gacha = 2, modeMenu = 3, gemBeach = 5, beachPlace = 6;
}

// `exitmap`
namespace Exit {
inline constexpr int64_t none = 1, leave = 2, retry = 3, nextStage = 4, gacha = 5, gemBeach = 6, beachPlace = 7,
                         tutorialOver = 9;
}

// `giveup`
namespace GiveUp {
inline constexpr int64_t none = 1, retry = 2, asked = 3, done = 99;
}

// `imalive`
namespace Own {
inline constexpr int64_t standing = 1, fallen = 2;
}

// `fever`. The relay bursts as soon as it is `full`, and stays there.
namespace Fever {
inline constexpr int64_t charging = 1, full = 2, bursting = 3;
}

// `backe`: where the leaderboard screen returns to.
namespace RankingReturn {
inline constexpr int64_t home = 1, minigames = 2, parade = 3, play = 4;
}

// `leaderboardpick`
namespace Board {
inline constexpr int64_t highestLevels = 1, totalUnitStats = 25;
}

// Members of the `highscore` family. A mini-game's best hard score is `hard` further on than its easy one.
namespace Score {
inline constexpr int hard = 6, minigameClears = 19, videoCooldown = 20;
}

// `shopenter`
namespace ShopVisit {
inline constexpr int64_t outside = 1, entering = 2, inside = 3;
}

// `rater`
namespace Rating {
inline constexpr int64_t idle = 1, offered = 2, storeOpened = 3, rewarded = 4, putOff = 5;
}

// `adreward`
namespace Video {
inline constexpr int64_t idle = 1, loading = 2, ready = 3;
}

// `updatelevel`: how many times the levels and stats are still to be worked out.
namespace Recompute {
inline constexpr int64_t none = 1, once = 2, twice = 3;
}

// `reaction`: how a unit at the beach place answers a pat or a gift.
namespace Reaction {
inline constexpr int64_t happy = 1, shy = 2, mad = 3, ok = 4, secret = 5;
}

// `gembeachstage`
namespace GemRun {
inline constexpr int64_t opened = 1, talking = 2, talkOver = 3, running = 4, finished = 5;
}

// `gender`: the outfit group, whose units wear one another's outfits and one cut of swimsuit.
namespace OutfitGroup {
inline constexpr int64_t first = 1, second = 2;
}

// `rateupgacha`
namespace BannerKind {
inline constexpr int64_t rateUp = 1, equal = 2;
}

// `solvanepage`: what the beach place's bottom bar shows.
namespace GiftBarPage {
inline constexpr int64_t units = 1, gifts = 2;
}

// `grabchest`: where the treasure dive's chest is.
namespace Chest {
inline constexpr int64_t waiting = 1, carried = 2;
}

// `randomdir`: which way a volleyball was sent.
namespace BallWay {
inline constexpr int64_t right = 1, left = 2;
}

// `respawn`: the relay's next fighter, after one falls.
namespace Relief {
inline constexpr int64_t none = 1, waiting = 2, entering = 3;
}

}  // namespace solvane
