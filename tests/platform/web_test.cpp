#include "platform/web/web.h"

#include <future>
#include <optional>
#include <thread>

#include <fmt/core.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace solvane {
namespace {

// The test's own thread plays the server, so a client that waited for its answer would hang.
TEST(Web, PostsWithoutWaitingAndReportsADeadServer) {
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
  sockaddr_in address{.sin_family = AF_INET, .sin_addr = {htonl(INADDR_LOOPBACK)}};
  socklen_t size = sizeof address;
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the socket calls take any address as a sockaddr
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), size), 0);
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): as above
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
  listen(listener, 1);

  const auto web = connectWeb(fmt::format("http://127.0.0.1:{}/", ntohs(address.sin_port)));
  const auto pumpUntil = [&](const auto& done) {
    for (int tries = 0; tries < 10'000 && !done(); ++tries) {
      web->deliver();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  };
  std::optional<WebReply> reply;
  const auto post = [&] {
    web->post({Server::community, "/say", {{"a b", "1&2=é"}, {"last", "."}}},
              [&](const WebReply& got) { reply = got; });
  };

  post();
  int peer = -1;
  std::string request;
  pumpUntil([&] {
    if (peer < 0) peer = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK);
    for (char c = 0; read(peer, &c, 1) == 1;) request += c;
    return request.ends_with("last=.");
  });
  EXPECT_TRUE(request.starts_with("POST /say "));
  EXPECT_TRUE(request.ends_with("\r\n\r\na%20b=1%262%3D%C3%A9&last=."));
  EXPECT_FALSE(reply);

  constexpr std::string_view answer = "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nok=1";
  ASSERT_EQ(write(peer, answer.data(), answer.size()), std::ssize(answer));
  pumpUntil([&] { return !web->busy(); });
  EXPECT_EQ(reply.value().body, "ok=1");
  EXPECT_TRUE(reply.value().succeeded());

  close(peer);
  close(listener);
  post();
  pumpUntil([&] { return !web->busy(); });
  EXPECT_EQ(reply.value().status, 0);
}

}  // namespace
}  // namespace solvane

namespace solvane {
namespace {

// A server that takes the connection and never answers, and a local route that never returns, both end as a failure
// in transport once the time is up, and neither holds up a frame meanwhile.
TEST(Web, ARequestUnansweredInTimeFailsInTransport) {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{.sin_family = AF_INET, .sin_addr = {htonl(INADDR_LOOPBACK)}};
  socklen_t size = sizeof address;
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the socket calls take any address as a sockaddr
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), size), 0);
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): as above
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
  listen(listener, 4);

  std::promise<void> release;
  const std::shared_future<void> released = release.get_future().share();
  constexpr auto timeout = std::chrono::milliseconds(300);
  const std::unique_ptr<Web> webs[] = {
      connectWeb(fmt::format("http://127.0.0.1:{}", ntohs(address.sin_port)), {}, timeout),
      connectWeb(
          "",
          [released](const WebRequest&) {
            released.wait();
            return WebReply{200, "late"};
          },
          timeout)};
  for (const auto& web : webs) {
    std::optional<WebReply> reply;
    const auto start = std::chrono::steady_clock::now();
    web->post({Server::community, "/x", {}}, [&](const WebReply& got) { reply = got; });
    std::chrono::steady_clock::duration slowest{};
    for (int tries = 0; tries < 5'000 && web->busy(); ++tries) {
      const auto before = std::chrono::steady_clock::now();
      web->deliver();
      slowest = std::max(slowest, std::chrono::steady_clock::now() - before);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_GE(std::chrono::steady_clock::now() - start, timeout);
    EXPECT_LT(slowest, std::chrono::milliseconds(100));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 0);
  }
  release.set_value();
  close(listener);
}

// Passwords travel only where nobody on the way can read them.
TEST(Web, AccountPostsGoOnlyOverHttpsOrToThisMachine) {
  for (const auto& [url, safe] : std::initializer_list<std::pair<std::string, bool>>{
           {"https://accounts.example.org/tidewhirldata/solvanelogin.php", true},
           {"http://127.0.0.1:8080/tidewhirldata/solvanelogin.php", true},
           {"http://127.9.9.9/x", true},
           {"http://localhost:9/x", true},
           {"http://[::1]:9/x", true},
           {"http://accounts.example.org/x", false},
           {"http://127.0.0.1.example.org/x", false},
           {"http://128.0.0.1/x", false},
           {"ftp://127.0.0.1/x", false},
           {"not a url", false},
       }) {
    EXPECT_EQ(isSafeForAccounts(url), safe) << url;
  }
}

// An error page is no answer: the game takes only a 2xx as a reply.
TEST(Web, AStatusOutside2xxIsATransportFailure) {
  for (const auto& [status, succeeded] :
       {std::pair{200, true}, {204, true}, {302, false}, {404, false}, {500, false}, {0, false}}) {
    const WebReply reply{status, "systemResult=2"};
    EXPECT_EQ(reply.succeeded(), succeeded) << status;
  }
}

}  // namespace
}  // namespace solvane
