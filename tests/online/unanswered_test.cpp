// A server that is dead, or that takes the connection and never answers, must not hold up a frame.
#include <chrono>

#include <fmt/core.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "drive/scripted_devices.h"
#include "drive/temporary_folder.h"
#include "screens.h"
#include "support/real_game.h"

namespace solvane {
namespace {

// Listens, so that connections are taken by the system, but never reads or answers.
class SilentServer {
public:
  SilentServer() : socket_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{.sin_family = AF_INET, .sin_addr = {htonl(INADDR_LOOPBACK)}};
    socklen_t size = sizeof address;
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the socket calls take any address as a sockaddr
    EXPECT_EQ(bind(socket_, reinterpret_cast<sockaddr*>(&address), size), 0);
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): as above
    getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size);
    listen(socket_, 16);
    port_ = ntohs(address.sin_port);
  }
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;
  ~SilentServer() { close(socket_); }
  std::string address() const { return fmt::format("http://127.0.0.1:{}", port_); }

  // Closes it, and the port is dead.
  void die() { close(std::exchange(socket_, -1)); }

private:
  int socket_;
  int port_;
};

// The slowest frame of `frames`, in milliseconds.
double slowestFrame(Platform& platform, int frames) {
  double slowest = 0;
  for (int i = 0; i < frames; ++i) {
    const auto start = std::chrono::steady_clock::now();
    platform.web.deliver();
    platform.tick();
    slowest =
        std::max(slowest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  return slowest;
}

TEST(Unanswered, NeitherASilentNorADeadServerHoldsUpAFrame) {
  for (const bool dead : {false, true}) {
    SilentServer server;
    const std::string address = server.address();
    if (dead) server.die();
    drive::TemporaryFolder folder;
    drive::NotedAudio audio;
    drive::NotedBrowser browser;
    Random random(1);
    const auto web = connectWeb(address);
    Platform platform(realAssets(), {audio, *web, browser, random}, folder.path(), false);
    const auto game = startGame(platform);
    slowestFrame(platform, 5);
    game->rec.o28 = yes;
    game->rec.tutorial = Tutorial::running + 1;
    game->jump("chatroom");
    EXPECT_LT(slowestFrame(platform, 200), 250.0) << (dead ? "dead" : "silent");
    game->jump("ranking");
    EXPECT_LT(slowestFrame(platform, 100), 250.0) << (dead ? "dead" : "silent");
    // Waiting, or failed: never the done animation.
    EXPECT_EQ(game->root["leaderload"].frame(), dead ? 3 : 2) << (dead ? "dead" : "silent");
  }
}

}  // namespace
}  // namespace solvane
