// solvane-sheet: draws clips side by side on one picture, to look through art and animation without playing.
#include <cmath>
#include <cstddef>

#include <CLI/CLI.hpp>
#include <fmt/core.h>

#include "platform/assets/assets.h"
#include "platform/assets/element.h"
#include "platform/assets/files.h"
#include "platform/clips/stage.h"
#include "platform/display/offscreen.h"
#include "platform/strings.h"

namespace solvane {
namespace {

constexpr const char* examples =
    R"(In --with, --set, --play and --wait, {n} is the number of the cell, and {n+1} or {n*2} arithmetic on it.

Examples:
  solvane-sheet beach_day --wait 20
  solvane-sheet opening --each 0-11 --wait {n*5} --zoom 0.4 --columns 6
  solvane-sheet dressed --each 1-145 --with unit={n} --cell 150 190 --origin 75 180 --columns 15
  solvane-sheet dressed --each 0-20 --with unit=61 --play figure.char=attack1 --wait {n} --cell 220 220 --origin 100 200)";

// The texts that may hold {n} stay unexpanded here, because each cell expands them with its own
// number.
struct Options {
  std::string clip, out = "sheet.png", each = "1", wait = "0", background = "#cfe9f5";
  std::vector<std::string> with, set, play;
  std::pair<double, double> cell{stageWidth, stageHeight}, origin{0, 0};
  double zoom = 1;
  int columns = 10;
  bool unlabelled = false, listLabels = false;
};

// "3 7-9" is 3, 7, 8, 9.
std::vector<int> numbersIn(std::string_view list) {
  std::vector<int> numbers;
  for (std::string_view word : words(list)) {
    // A word without a dash has one part, which is both front and back, so the loop runs once. A
    // range that runs backwards, such as 9-7, adds nothing.
    const auto ends = split(word, '-');
    for (double n = toNumber(ends.front()); n <= toNumber(ends.back()); ++n) numbers.push_back(static_cast<int>(n));
  }
  return numbers;
}

NamedValues pairsIn(const std::vector<std::string>& texts, const Scope& scope) {
  NamedValues pairs;
  for (const std::string& text : texts) {
    // Expanded before it is cut at the first equals sign: for cell 3, "unit={n}" becomes unit and
    // 3. Later equals signs stay in the value, and a text without one is a name with an empty
    // value.
    const std::string expanded = scope.expand(text);
    const std::size_t equals = expanded.find('=');
    pairs.emplace_back(expanded.substr(0, equals), equals == std::string::npos ? "" : expanded.substr(equals + 1));
  }
  return pairs;
}

// A clip that holds nothing but the subject, at the cell's origin.
void frameSubject(ClipDef& holder, const ClipDef& subject, Point origin) {
  // Each step points at the element pushed just before it, so the order is fixed. The holder also
  // points at the subject, which must outlive it.
  holder.placements.push_back({.slot = 1, .names = {"subject"}, .content = &subject, .pose = {origin.x, origin.y}});
  holder.layouts.push_back({&holder.placements.back()});
  holder.frames.push_back({.layout = &holder.layouts.back()});
}

// Builds a new stage for each cell, so nothing carries over from the cell before, and --wait
// counts from the start each time: with {n*5}, cell 2 runs 10 ticks and cell 3 runs 15.
Scene sceneOfCell(Assets& assets, const Options& options, int number) {
  const Scope scope(NamedValues{{"n", std::to_string(number)}});
  ClipDef holder;
  frameSubject(holder, assets.clip(options.clip, pairsIn(options.with, scope)),
               {options.origin.first, options.origin.second});
  Stage stage(holder, Stage::Cues::ignored);
  const auto part = [&](const std::string& path) {
    // An empty path, as in "--set =5", means the clip itself.
    return path.empty() ? stage.root()["subject"] : stage.root()["subject"].at(path);
  };
  // Stops come before plays, so a path named in both ends up playing. Both come before the first
  // tick, so the wait runs from the frames set here.
  for (const auto& [path, frame] : pairsIn(options.set, scope)) part(path).stopAt(frame);
  for (const auto& [path, frame] : pairsIn(options.play, scope)) part(path).playFrom(frame);
  // A fraction counts as a whole tick, so 2.5 runs 3. Zero or less runs none.
  for (double left = toNumber(scope.expand(options.wait)); left > 0; --left) stage.tick();

  Scene scene;
  const Stage paper(assets.clip("sheet_of", {{"colour", options.background}}));
  addToScene(paper, scene);
  addToScene(stage, scene);
  if (!options.unlabelled) addToScene(Stage(assets.clip("sheet_label", {{"n", std::to_string(number)}})), scene);
  return scene;
}

void listLabels(const ClipDef& clip) {
  // A label's length is the run of frames that carry it: if it starts at 5 and frame 8 has
  // another, last stops at 7 and 3 is printed. The bound keeps labelAt within the clip's frames.
  for (const auto& [label, first] : clip.labels) {
    int last = first;
    while (last < clip.frameCount() && clip.labelAt(last + 1) == label) ++last;
    fmt::print("{} {}\n", label, last - first + 1);
  }
}

void drawSheet(const Options& options) {
  Assets assets(findAssetFolder());
  // Returns before the screen is made, since a list needs no drawing.
  if (options.listLabels) return listLabels(assets.clip(options.clip));
  // Steps of 0.05: 0.42 becomes 8.4, then 8, then 0.4.
  const double zoom = std::round(options.zoom * 20) / 20;  // so that the stage is a whole number of pixels
  Offscreen screen(zoom);
  const std::vector<int> numbers = numbersIn(options.each);
  // No more columns than cells, so 3 cells make a sheet 3 wide and not 10. The inner max keeps the
  // range valid and the divisor above zero when there are no cells.
  const int count = static_cast<int>(numbers.size()), columns = std::clamp(options.columns, 1, std::max(count, 1));
  // The screen holds one stage, so a cell larger than that would copy pixels from outside the
  // picture.
  const int width = static_cast<int>(std::min(options.cell.first, stageWidth) * zoom);
  const int height = static_cast<int>(std::min(options.cell.second, stageHeight) * zoom);

  // Rounds the rows up: 11 cells in 6 columns need (11 + 5) / 6 = 2.
  Bitmap sheet{.width = columns * width, .height = (count + columns - 1) / columns * height};
  sheet.pixels.resize(static_cast<std::size_t>(sheet.width) * static_cast<std::size_t>(sheet.height));
  for (int i = 0; i < count; ++i) {
    screen.draw(sceneOfCell(assets, options, numbers[static_cast<std::size_t>(i)]));
    const Bitmap cell = screen.pixels();
    // Copies only the top left corner of the picture, width by height, which is why --origin has
    // to bring the clip into it. With 6 columns, i = 7 lands in row 1, column 1, counted from 0.
    for (int y = 0; y < height; ++y) {
      std::copy_n(cell.pixels.begin() + std::ptrdiff_t{y} * cell.width, width,
                  sheet.pixels.begin() + std::ptrdiff_t{i / columns * height + y} * sheet.width +
                      std::ptrdiff_t{i % columns} * width);
    }
  }
  savePng(std::move(sheet), options.out);
}

}  // namespace
}  // namespace solvane

// NOLINTNEXTLINE(bugprone-exception-escape): what escapes ends the run with its message
int main(int argc, char** argv) {
  solvane::Options options;
  CLI::App app("Draws a clip, once or in many cells, into a PNG file.", "solvane-sheet");
  app.footer(solvane::examples);
  app.add_option("clip", options.clip, "The id of the clip")->required();
  app.add_option("-o,--out", options.out, "The file to write")->capture_default_str();
  app.add_option("--each", options.each, "The numbers of the cells, such as \"1-15 61\"");
  app.add_option("--with", options.with, "NAME=VALUE: a parameter of the clip");
  app.add_option("--set", options.set, "PATH=FRAME: stop a child there; with no PATH, the clip itself");
  app.add_option("--play", options.play, "PATH=FRAME: play a child from there");
  app.add_option("--wait", options.wait, "Frames to run before drawing");
  app.add_option("--cell", options.cell, "Width and height of a cell, in units; at most the stage's");
  app.add_option("--origin", options.origin, "Where in the cell the clip stands");
  app.add_option("--zoom", options.zoom, "Pixels to the unit")->check(CLI::Range(0.1, 6.0));
  app.add_option("--columns", options.columns, "Cells to a row")->capture_default_str();
  app.add_option("--background", options.background, "The colour of the paper");
  app.add_flag("--unlabelled", options.unlabelled, "Leave out the numbers of the cells");
  app.add_flag("--labels", options.listLabels, "Draw nothing; list the clip's labels, each with its length in frames");
  // Returns from main by itself after a bad argument or a call for help, so nothing is drawn then.
  CLI11_PARSE(app, argc, argv);
  try {
    solvane::drawSheet(options);
  } catch (const std::exception& error) {
    fmt::print(stderr, "solvane-sheet: {}\n", error.what());
    return 1;
  }
}
