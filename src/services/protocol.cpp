/*
 * Builds the lists of field names from stems and numbers, and judges whether an account's values
 * can be played. Each list is put together at the first call and then shared, so the references
 * and views handed out stay good while the program runs. The services make their table columns,
 * SQL and reply keys straight from these names, so a changed name reaches the stored data too.
 */
#include "services/protocol.h"

namespace solvane::protocol {
namespace {

std::vector<std::string> numbered(std::string_view stem, int last) {
  std::vector<std::string> names;
  for (int i = 1; i <= last; ++i) names.push_back(std::string(stem) + std::to_string(i));
  return names;
}

void append(std::vector<std::string>& to, const std::vector<std::string>& more) {
  to.insert(to.end(), more.begin(), more.end());
}

}  // namespace

const std::vector<std::string>& scoreFields() {
  static const std::vector<std::string> fields = [] {
    // `idx` and `namex` must stay first and second: the services create and bind those two columns
    // by position.
    std::vector<std::string> names{"idx",      "namex",      "unitx",      "skintonex",
                                   "levelnum", "totalrelay", "totalpulls", "totalquestscompleted"};
    append(names, numbered("arena", 6));
    append(names, numbered("highscore", 20));
    append(names, {"totalstory", "totalunits", "totalstats"});
    return names;
  }();
  return fields;
}

std::string boardKey(std::string_view field, int row) {
  // The x keeps slot and row apart: without it, highscore1 in row 12 and highscore11 in row 2
  // would both be highscore112.
  const bool marked = field.starts_with("arena") || field.starts_with("highscore");
  return std::string(field) + (marked ? "x" : "") + std::to_string(row);
}

std::string_view boardField(int board) {
  static const std::array<std::string, boards> fields = [] {
    std::array<std::string, boards> names{"levelnum", "totalpulls", "totalquestscompleted", "totalrelay"};
    for (int game = 1; game <= 6; ++game) {
      // Game 1 fills indexes 4 and 5, which are boards 5 and 6, with highscore1 and highscore7.
      names[2 * game + 2] = "highscore" + std::to_string(game);      // board 2g + 3, easy
      names[2 * game + 3] = "highscore" + std::to_string(game + 6);  // board 2g + 4, hard
    }
    for (int arena = 1; arena <= 6; ++arena) names[15 + arena] = "arena" + std::to_string(arena);
    names[22] = "totalstory";
    names[23] = "totalunits";
    names[24] = "totalstats";
    return names;
  }();
  // A board out of range gives an empty view.
  return board >= 1 && board <= boards ? std::string_view(fields[board - 1]) : std::string_view();
}

const std::vector<std::string>& accountFields() {
  static const std::vector<std::string> fields = [] {
    std::vector<std::string> names{"accountx", "passx",           "namex",     "firsttime", "xp",     "gold",
                                   "tutorial", "squad",           "mutemusic", "mutesfx",   "lag",    "pats",
                                   "gembeach", "questscompleted", "totalwins", "closenews", "premium"};
    append(names, numbered("gifts", 5));
    // Interleaved by number: arena1, totalpulls1, decor1, then arena2.
    for (int i = 1; i <= 6; ++i) {
      for (const char* stem : {"arena", "totalpulls", "decor"}) names.push_back(stem + std::to_string(i));
    }
    append(names, numbered("achievement", 10));
    append(names, numbered("highscore", 20));
    append(names, numbered("unit", 30));
    for (int i = 1; i <= 150; ++i) {
      names.push_back("c" + std::to_string(i));
      names.push_back("xp" + std::to_string(i));
    }
    append(names, numbered("d", 84));
    append(names, numbered("o", 30));
    return names;
  }();
  return fields;
}

// Stops at the first value out of range. Registration looks names up with `at`, so each one asked
// for here must be among accountFields().
bool isPlayableRecord(const std::function<int64_t(const std::string&)>& valueOf) {
  const auto within = [&](const std::string& name, int64_t low, int64_t high) {
    const int64_t value = valueOf(name);
    return value >= low && value <= high;
  };
  if (!within("firsttime", 1, 2) || !within("tutorial", 1, 2) || !within("squad", 1, 6)) return false;
  // Slots are checked singly, so one unit may fill several.
  for (int i = 1; i <= 30; ++i) {
    if (!within("unit" + std::to_string(i), 1, 150)) return false;
  }
  for (int i = 1; i <= 6; ++i) {
    if (!within("decor" + std::to_string(i), 1, 12)) return false;
  }
  return true;
}

}  // namespace solvane::protocol
