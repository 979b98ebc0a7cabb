// solvane-drive: plays the real game from scripts, without a window. See docs/drive.md.
#include <algorithm>
#include <set>

#include <CLI/CLI.hpp>
#include <fmt/core.h>

#include "commands.h"
#include "platform/assets/files.h"
#include "platform/strings.h"

namespace solvane::drive {
namespace {

// Runs scripts one after another. The assets and the screen are kept from script to script, while
// each script gets a Player of its own, so no game state passes between them through it.
class Runner {
public:
  explicit Runner(const Options& options) : options_(options) {}

  bool passes(const std::string& script) {
    int lineNumber = 0;
    try {
      const std::string text = readFile(script);
      // The screen makes itself ready while the game starts.
      if (!screen_ && draws(text)) screen_.emplace();
      if (!assets_) assets_.emplace(findAssetFolder());
      Player player(*assets_, options_);
      for (std::string_view line : split(text, '\n')) {
        // Counted before blank lines are skipped, so the number matches the file.
        ++lineNumber;
        if (const auto command = wordsOf(line); !command.empty()) runCommand(player, screen_, command);
      }
      return true;
    } catch (const std::exception& error) {
      fmt::print("{}:{}: {}\n", script, lineNumber, error.what());
      return false;
    }
  }

private:
  // Looks only at the first word of each line. A drawing command left out of this list would still
  // work, since the commands open the screen themselves, but it would lose the head start.
  static bool draws(std::string_view script) {
    static const std::set<std::string_view> drawing{"draw", "shot", "bench", "entry", "launched", "idle"};
    return std::ranges::any_of(split(script, '\n'), [](std::string_view line) {
      const auto command = wordsOf(line);
      return !command.empty() && drawing.contains(command[0].text);
    });
  }

  // Held by reference, so the options must outlive the runner.
  const Options& options_;
  std::optional<Assets> assets_;
  LazyScreen screen_;
};

}  // namespace
}  // namespace solvane::drive

// NOLINTNEXTLINE(bugprone-exception-escape): what escapes ends the run with its message
int main(int argc, char** argv) {
  solvane::drive::Options options;
  std::vector<std::string> scripts;
  CLI::App app("Plays Solvane from scripts, without a window. See docs/drive.md.", "solvane-drive");
  app.add_option("--seed", options.seed, "Of the game's dice")->capture_default_str();
  app.add_option("--data-dir", options.dataFolder, "Keep the save here, not in a new temporary folder")
      ->type_name("DIR");
  app.add_option("--server", options.server, "Post to this server")->type_name("URL");
  app.add_flag("--no-ads", options.noAds, "Make the ad service unsupported");
  app.add_option("scripts", scripts, "The .drive files to run")->required()->check(CLI::ExistingFile);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // Asking for help also arrives here as a ParseError, with exit code 0. Real usage errors give
    // 2, which keeps them apart from the 1 of a failed script.
    return app.exit(error) == 0 ? 0 : 2;
  }

  solvane::drive::Runner runner(options);
  int passed = 0, failed = 0;
  // The conditional picks which counter to increment. A failed script does not stop the ones after
  // it.
  for (const std::string& script : scripts) ++(runner.passes(script) ? passed : failed);
  fmt::print("{} passed, {} failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}
