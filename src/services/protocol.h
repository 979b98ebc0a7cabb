// The names that the game and the services agree on: paths, form fields and reply keys.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace solvane::protocol {

inline constexpr std::string_view submitScores = "/data/solvanesubmitleaderboard.php";
inline constexpr std::string_view fetchBoard = "/data/solvanegetleaderboard.php";
inline constexpr std::string_view fetchChat = "/data/getchat1.php";
inline constexpr std::string_view postChat = "/data/submitchat1.php";
inline constexpr std::string_view registerAccount = "/tidewhirldata/solvaneregister.php";
inline constexpr std::string_view logIn = "/tidewhirldata/solvanelogin.php";
inline constexpr std::string_view redeemCode = "/tidewhirldata/solvaneredeem.php";

inline constexpr int boards = 25;
inline constexpr int boardRows = 100;
inline constexpr int chatRows = 101;  // rows 0 to 100 of a chat reply
inline constexpr int channels = 5;

inline constexpr int longestName = 16;       // characters
inline constexpr int longestChatLine = 100;  // characters
inline constexpr int longestPassword = 64;   // characters

// `systemResult` of a login or a redeem.
inline constexpr int granted = 2;
inline constexpr int refused = 3;

// The 37 fields of a player's results, in the order in which the game fills them.
const std::vector<std::string>& scoreFields();

// A reply key of a board row: the field, an x after the arena and score slots, and the row number.
std::string boardKey(std::string_view field, int row);

// The field of scoreFields() whose value a board ranks by, for boards 1 to 25.
std::string_view boardField(int board);

// The 11 fields of a chat message, which are also the keys of a fetched row (followed by the row number).
inline constexpr std::array<std::string_view, 11> chatFields{"namex",     "chatx",     "unitx",      "skintonex",
                                                             "levelnum",  "stickerx",  "accountx",   "channelx",
                                                             "namecolor", "chatcolor", "bubblecolor"};
inline constexpr std::array<std::string_view, 11> chatRowKeys{"chatx",     "namex",       "unitx",    "skintonex",
                                                              "levelnum",  "stickerx",    "accountx", "namecolor",
                                                              "chatcolor", "bubblecolor", "timex"};

// The 514 fields of the account record, in the order in which the game fills them.
const std::vector<std::string>& accountFields();

// Whether a record's values can be played: the markers 1 or 2, the squad 1 to 6, each squad slot a unit 1 to 150 and
// each decoration slot an item 1 to 12. `valueOf` gives a field's value as a whole number.
bool isPlayableRecord(const std::function<int64_t(const std::string&)>& valueOf);

}  // namespace solvane::protocol
