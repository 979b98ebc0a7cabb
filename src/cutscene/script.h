// The scene script: what is said before and after each story stage and challenge, read from assets/script.
//
// A file holds the scenes of one chapter (or of one page of challenges), written so that a writer can edit it:
//
//     cast 201 Tavi                   # a speaker: the id of the picture, then the name shown (id 0 shows none)
//     == story 10 ==                  # a stage: `story` 1-125 or `challenge` 1-32
//     backdrop sunset                 # the stage's own background (day, sunset or night), for both its scenes
//     -- before --                    # the scene before the battle; `-- after --` for the one after it
//     Tavi, happy: Welcome, {name}!   # speaker, expression[, mirrored]: the line; {name} is the player's name
//     [night] Tavi, keep: And now?    # a line that changes the background
//
// Expressions are keep, still, happy, shy, mad, ok and big (the guide's normal, sad and angry are still, shy and mad);
// `mirrored` turns a unit figure round.
#pragma once

#include <compare>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "state/record.h"

namespace solvane {

// As `chatani` holds them.
namespace Expression {
inline constexpr Whole keep = 0, still = 1, happy = 2, shy = 3, mad = 4, ok = 5, big = 6;
}

// As `chatdir` holds them.
namespace Facing {
inline constexpr Whole mirrored = 1, asPlaced = 2;
}

// As `chatchar` holds them.
namespace Speaker {
inline constexpr Whole nobody = 0, lastFigure = 60, firstPortrait = 61, lastPortrait = 199, guide = 201;
}

// `winner` as the cutscene reads it.
namespace ScenePart {
inline constexpr Whole before = 1, after = 2;
}

inline constexpr Whole storyStages = 125, challengeCount = 32;

struct ScriptLine {
  std::string name;
  Whole speaker = Speaker::nobody;
  Whole expression = Expression::still;
  Whole facing = Facing::asPlaced;
  std::string text;               // may hold {name}
  std::optional<Whole> backdrop;  // a frame of `bgx`
  std::filesystem::path file;     // where it was written, for whoever checks the script
  int lineInFile = 0;
};

struct SceneKey {
  Whole mode, stage, part;
  // NOLINTNEXTLINE(modernize-use-nullptr): a false alarm on a defaulted <=>
  auto operator<=>(const SceneKey&) const = default;
};

class SceneScript {
public:
  // Every *.txt under the folder. Throws an AssetError with the file and line of the first mistake.
  static SceneScript read(const std::filesystem::path& folder);
  // One file's text, added to what is read already.
  void add(std::string_view text, const std::filesystem::path& file);

  // Whether the key is one of the game's (a story stage or a challenge, before or after).
  static bool exists(SceneKey key);
  // The scene's lines: none for a key that has no scene.
  const std::vector<ScriptLine>& lines(SceneKey key) const;
  std::optional<Whole> stageBackdrop(Whole mode, Whole stage) const;

private:
  std::map<SceneKey, std::vector<ScriptLine>> scenes_;
  std::map<std::pair<Whole, Whole>, Whole> stageBackdrops_;
};

// The line as shown: the player's name, exactly as stored, at each {name}.
std::string withPlayerName(std::string_view text, std::string_view playerName);

inline constexpr std::string_view playerNameMark = "{name}";

}  // namespace solvane
