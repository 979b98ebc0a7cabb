/*
 * Turns the script's text files into scenes keyed by mode, stage and part. Each file gets a reader
 * of its own, which goes line by line and remembers the cast, stage and scene it stands under, so
 * the order of lines matters: the cast before its speakers, a stage before its scenes. A malformed
 * line throws a `Mistake`, which becomes an `AssetError` with the file and line number. The
 * finished maps are then just looked up, and the player's name is put in when a line is shown.
 */
#include "cutscene/script.h"

#include <array>
#include <charconv>

#include <fmt/core.h>

#include "platform/assets/asset_error.h"
#include "platform/assets/files.h"
#include "platform/strings.h"
#include "state/codes.h"

namespace solvane {
namespace {

// A word's index is its code, from "keep" at 0 to "big" at 6, so the order must not change.
constexpr std::array<std::string_view, 7> expressionWords{"keep", "still", "happy", "shy", "mad", "ok", "big"};
// The guide's own words for three of them.
constexpr std::array<std::pair<std::string_view, Whole>, 3> guideWords{
    std::pair{std::string_view("normal"), Expression::still}, std::pair{std::string_view("sad"), Expression::shy},
    std::pair{std::string_view("angry"), Expression::mad}};
constexpr std::array<std::string_view, 3> backdropWords{"day", "sunset", "night"};
constexpr std::size_t longestName = 16;

// Takes off a carriage return as well, so files with Windows line ends read the same.
std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Gives the index from 0 of a word that must match exactly; `what` completes the message when none
// does.
template <std::size_t N>
Whole indexOf(const std::array<std::string_view, N>& choices, std::string_view word, std::string_view what) {
  for (std::size_t k = 0; k < N; ++k)
    if (choices[k] == word) return static_cast<Whole>(k);
  throw Mistake(fmt::format("\"{}\" is not {}", word, what));
}

Whole wholeOf(std::string_view text, std::string_view what) {
  Whole value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text has to be used up, so "12a" is refused as well as an empty or overflowing
  // number.
  if (error != std::errc() || end != text.data() + text.size()) throw Mistake(fmt::format("{} must be a number", what));
  return value;
}

Whole expressionOf(std::string_view word) {
  // The guide's words are tried first and give the common codes: "sad" is the same code as "shy".
  for (const auto& [alias, code] : guideWords)
    if (alias == word) return code;
  return indexOf(expressionWords, word, "an expression");
}

bool validSpeaker(Whole id) {
  return id == Speaker::nobody || (id >= 1 && id <= Speaker::lastPortrait) || id == Speaker::guide;
}

// Braces are for the player's name only, so that a typo in the mark is caught.
void checkMarks(std::string_view text) {
  for (std::size_t at = text.find_first_of("{}"); at != std::string_view::npos; at = text.find_first_of("{}", at)) {
    // A brace must begin the full mark, so a misspelled name or a lone closing brace is refused.
    if (text.substr(at, playerNameMark.size()) != playerNameMark)
      throw Mistake("braces stand only in {name}, the player's name");
    at += playerNameMark.size();
  }
}

// Scenes and backdrops belong to the script and are shared by all files, while the cast and the
// current place start empty for each one. It holds references to the two maps, so it must not
// outlive them.
class FileReader {
public:
  FileReader(std::map<SceneKey, std::vector<ScriptLine>>& scenes, std::map<std::pair<Whole, Whole>, Whole>& backdrops,
             std::filesystem::path file)
      : scenes_(scenes), backdrops_(backdrops), file_(std::move(file)) {}

  void read(std::string_view text) {
    int number = 0;
    for (std::string_view line : split(text, '\n')) {
      ++number;
      try {
        readLine(line, number);
      } catch (const Mistake& mistake) {
        throw AssetError(file_, number, mistake.what());
      }
    }
  }

private:
  void readLine(std::string_view raw, int number) {
    const std::string_view line = trimmed(raw);
    if (line.empty() || line.starts_with('#')) return;
    // Told apart by how they begin; whatever matches no prefix is taken as dialogue, and has to
    // come last.
    if (line.starts_with("cast ")) return readCast(line);
    if (line.starts_with("==")) return readStage(line);
    if (line.starts_with("--")) return readPart(line);
    if (line.starts_with("backdrop ")) return readStageBackdrop(line);
    readDialogue(line, number);
  }

  void readCast(std::string_view line) {
    const auto pieces = words(line.substr(5));
    if (pieces.size() < 2) throw Mistake("a cast line is: cast ID NAME");
    const Whole id = wholeOf(pieces[0], "a speaker's id");
    if (!validSpeaker(id)) throw Mistake(fmt::format("{} is not a speaker's id", id));
    // A name may have spaces, so it runs from the second word to the end: "cast 7 Old Man" gives
    // "Old Man". The subtraction needs `words` to return views into this same line.
    const std::string name(trimmed(line.substr(pieces[1].data() - line.data())));
    if (characterCount(name) > longestName) throw Mistake(fmt::format("\"{}\" is longer than {}", name, longestName));
    // Repeating a name with the same id is allowed, and one id may go by several names.
    if (cast_.contains(name) && cast_[name] != id) throw Mistake(fmt::format("{} has another id already", name));
    cast_[name] = id;
  }

  void readStage(std::string_view line) {
    if (!line.ends_with("==")) throw Mistake("a stage is written == story N == or == challenge N ==");
    // Cuts the two marks off: "== story 12 ==" leaves "story" and "12". For a bare "==" the length
    // wraps round, but `substr` stops at the end and the count of pieces then refuses the line.
    const auto pieces = words(line.substr(2, line.size() - 4));
    if (pieces.size() != 2) throw Mistake("a stage is written == story N == or == challenge N ==");
    if (pieces[0] == "story")
      mode_ = Mode::story;
    else if (pieces[0] == "challenge")
      mode_ = Mode::challenge;
    else
      throw Mistake(fmt::format("\"{}\" is neither story nor challenge", pieces[0]));
    stage_ = wholeOf(pieces[1], "a stage");
    // Any valid part would do here, as the range of stages does not depend on it.
    if (!SceneScript::exists({mode_, stage_, ScenePart::before}))
      throw Mistake(fmt::format("there is no stage {}", stage_));
    // No scene is open under a new stage, which is what lets a backdrop stand here and refuses
    // dialogue until a part begins.
    part_ = 0;
  }

  void readPart(std::string_view line) {
    if (stage_ == 0) throw Mistake("a scene needs a stage above it");
    if (line == "-- before --")
      part_ = ScenePart::before;
    else if (line == "-- after --")
      part_ = ScenePart::after;
    else
      throw Mistake("a scene begins -- before -- or -- after --");
    if (scenes_.contains(key())) throw Mistake("this scene is written already");
    // Makes an empty scene, so that a second heading for it is caught even if no line came
    // between, or if it stands in another file.
    scenes_[key()];
  }

  void readStageBackdrop(std::string_view line) {
    if (stage_ == 0 || part_ != 0) throw Mistake("a stage's backdrop stands under the stage, before its scenes");
    backdrops_[{mode_, stage_}] = backdropOf(trimmed(line.substr(9)));
  }

  void readDialogue(std::string_view line, int number) {
    if (part_ == 0) throw Mistake("a line needs a scene above it");
    ScriptLine spoken;
    spoken.file = file_;
    spoken.lineInFile = number;
    if (line.starts_with('[')) {
      const auto close = line.find(']');
      if (close == std::string_view::npos) throw Mistake("a backdrop is written [day], [sunset] or [night]");
      spoken.backdrop = backdropOf(line.substr(1, close - 1));
      line = trimmed(line.substr(close + 1));
    }
    // The first colon ends the heading, so the text after it may hold more of them, but a
    // speaker's name may not.
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) throw Mistake("a line is: Speaker, expression: text");
    const auto heading = split(line.substr(0, colon), ',');
    if (heading.size() < 2 || heading.size() > 3) throw Mistake("a line is: Speaker, expression[, mirrored]: text");
    const std::string who(trimmed(heading[0]));
    const auto member = cast_.find(who);
    if (member == cast_.end()) throw Mistake(fmt::format("{} is not in the cast", who));
    spoken.speaker = member->second;
    // Somebody with no name still needs a cast entry to be written in the script; the empty name
    // hides the name tag.
    spoken.name = spoken.speaker == Speaker::nobody ? "" : who;
    spoken.expression = expressionOf(trimmed(heading[1]));
    if (heading.size() == 3) {
      if (trimmed(heading[2]) != "mirrored") throw Mistake(fmt::format("\"{}\" is not a facing", trimmed(heading[2])));
      spoken.facing = Facing::mirrored;
    }
    spoken.text = std::string(trimmed(line.substr(colon + 1)));
    if (spoken.text.empty()) throw Mistake("the line says nothing");
    checkMarks(spoken.text);
    scenes_[key()].push_back(std::move(spoken));
  }

  // One more than the index, to match the backdrop's frames: day is 1, sunset 2 and night 3.
  static Whole backdropOf(std::string_view word) { return indexOf(backdropWords, trimmed(word), "a backdrop") + 1; }
  SceneKey key() const { return {mode_, stage_, part_}; }

  std::map<SceneKey, std::vector<ScriptLine>>& scenes_;
  std::map<std::pair<Whole, Whole>, Whole>& backdrops_;
  std::filesystem::path file_;
  std::map<std::string, Whole, std::less<>> cast_;
  Whole mode_ = 0, stage_ = 0, part_ = 0;
};

}  // namespace

SceneScript SceneScript::read(const std::filesystem::path& folder) {
  SceneScript script;
  for (const auto& file : filesBelow(folder, ".txt")) script.add(readFile(file), file);
  return script;
}

void SceneScript::add(std::string_view text, const std::filesystem::path& file) {
  FileReader(scenes_, stageBackdrops_, file).read(text);
}

bool SceneScript::exists(SceneKey key) {
  // A mode that is neither of the two gets 0, so no stage of it exists.
  const Whole last = key.mode == Mode::story ? storyStages : key.mode == Mode::challenge ? challengeCount : 0;
  return key.stage >= 1 && key.stage <= last && (key.part == ScenePart::before || key.part == ScenePart::after);
}

const std::vector<ScriptLine>& SceneScript::lines(SceneKey key) const {
  // Static, so that the reference returned for an unwritten scene stays valid after the call.
  static const std::vector<ScriptLine> none;
  const auto scene = scenes_.find(key);
  return scene == scenes_.end() ? none : scene->second;
}

std::optional<Whole> SceneScript::stageBackdrop(Whole mode, Whole stage) const {
  const auto found = stageBackdrops_.find({mode, stage});
  if (found == stageBackdrops_.end()) return std::nullopt;
  return found->second;
}

std::string withPlayerName(std::string_view text, std::string_view playerName) {
  std::string shown;
  for (std::size_t at = 0;;) {
    const auto mark = text.find(playerNameMark, at);
    // After the last mark the count is huge and `substr` stops at the end. With "Ann", "Hi
    // {name}!" grows as "Hi ", "Ann", "!".
    shown += text.substr(at, mark - at);
    if (mark == std::string_view::npos) return shown;
    shown += playerName;
    // Goes on behind the mark in the original text, so a player's name that holds the mark itself
    // is not replaced again.
    at = mark + playerNameMark.size();
  }
}

}  // namespace solvane
