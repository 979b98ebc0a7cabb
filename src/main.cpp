// solvane: the game, in a window.
#include <future>
#include <optional>
#include <random>

#include <CLI/CLI.hpp>

#include "platform/assets/files.h"
#include "platform/complain.h"
#include "platform/display/window.h"
#include "screens.h"
#include "services/local_route.h"

namespace solvane {
namespace {

struct Options {
  bool fullscreen = false, noAds = false;
  std::string dataFolder, server;
};

int play(const Options& options) {
  Assets assets(findAssetFolder());
  const std::filesystem::path folder =
      options.dataFolder.empty() ? DataFolder::usual() : std::filesystem::path(options.dataFolder);
  // Without a server, the leaderboards, the chat and the account are kept on this device, in a file opened when
  // they are first asked for.
  services::LocalServices local(folder / "solvaneservices", services::localServiceOptions());
  const auto web = connectWeb(options.server, [&](const WebRequest& request) { return local.ask(request); });
  const auto audio = openAudio(assets);
  SystemBrowser browser;
  std::random_device entropy;
  Random random(uint64_t{entropy()} << 32 | entropy());

  // The game starts on a helper thread while the window opens, as each takes a tenth of a second or so. Whatever
  // keeps the game from starting is told before a lack of a display.
  struct Started {
    std::unique_ptr<Platform> platform;
    std::unique_ptr<Game> game;
  };
  auto starting = std::async(std::launch::async, [&] {
    Started started;
    started.platform =
        std::make_unique<Platform>(assets, Devices{*audio, *web, browser, random}, folder, !options.noAds);
    started.game = startGame(*started.platform);
    return started;
  });
  std::optional<Window> window;
  std::exception_ptr noWindow;
  try {
    window.emplace(options.fullscreen);
  } catch (const std::exception&) {
    noWindow = std::current_exception();
  }
  const Started started = starting.get();
  if (noWindow) std::rethrow_exception(noWindow);
  return window->run(*started.platform);
}

std::string checkAddress(const std::string& address) {
  return address.starts_with("http://") || address.starts_with("https://") ? "" : "must begin with http:// or https://";
}

}  // namespace
}  // namespace solvane

// NOLINTNEXTLINE(bugprone-exception-escape): what escapes ends the run with its message
int main(int argc, char** argv) {
  solvane::Options options;
  CLI::App app("Solvane: collect a beachful of characters, and play.", "solvane");
  app.add_flag("--fullscreen", options.fullscreen, "Fill the display");
  app.add_option("--data-dir", options.dataFolder, "Where the game is saved (default: ~/.local/share/solvane)")
      ->type_name("DIR");
  app.add_option("--server", options.server, "The server for accounts, leaderboards and chat")
      ->type_name("URL")
      ->check(solvane::checkAddress);
  app.add_flag("--no-ads", options.noAds, "Do without the stand-in videos and their gems");
  try {
    app.parse(argc, argv);
    return solvane::play(options);
  } catch (const CLI::ParseError& error) {
    return app.exit(error) == 0 ? 0 : 2;
  } catch (const std::exception& error) {
    solvane::complain("{}", error.what());
    return 1;
  }
}
