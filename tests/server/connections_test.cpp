#include "server/connections.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace solvane::server {
namespace {

// A connection's two ends over loopback TCP: the server's, which the table is given, and the client's, which sees it
// shut.
class Ends {
public:
  Ends() : client_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    const int listening = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{.sin_family = AF_INET, .sin_port = 0, .sin_addr = {htonl(INADDR_LOOPBACK)}, .sin_zero = {}};
    socklen_t size = sizeof address;
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the socket calls take any address as a sockaddr
    auto* any = reinterpret_cast<sockaddr*>(&address);
    if (bind(listening, any, size) == 0 && listen(listening, 1) == 0 && getsockname(listening, any, &size) == 0 &&
        connect(client_, any, size) == 0)
      server_ = accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
    close(listening);
  }
  Ends(const Ends&) = delete;
  Ends& operator=(const Ends&) = delete;
  ~Ends() {
    close(server_);
    close(client_);
  }
  int server() const { return server_; }
  // Whether the client sees its end shut within that time, reading whatever was sent before.
  bool shut(int waitMilliseconds = 0) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
    char chunk[1 << 16];
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      pollfd client{client_, POLLIN, 0};
      if (poll(&client, 1, static_cast<int>(std::max<int64_t>(0, left.count()))) != 1) return false;
      const ssize_t got = recv(client_, chunk, sizeof chunk, MSG_DONTWAIT);
      if (got == 0 || (got < 0 && errno == ECONNRESET)) return true;
    }
  }
  // Sends that many bytes to the client, as a reply going out.
  void send(std::size_t bytes) const {
    const std::string text(bytes, 'x');
    ::send(server_, text.data(), text.size(), MSG_NOSIGNAL);
  }

private:
  int server_ = -1, client_ = -1;
};

struct Opened {
  Ends ends;
  Connections::Connection* entry = nullptr;
};

class ConnectionsTest : public testing::Test {
protected:
  Opened& open(Connections& table, const std::string& network) {
    auto& opened = *all_.emplace_back(std::make_unique<Opened>());
    opened.entry = table.opened(opened.ends.server(), network);
    return opened;
  }

  std::vector<std::unique_ptr<Opened>> all_;
};

TEST_F(ConnectionsTest, ANetworkHoldsItsShareAndNoMore) {
  Connections table({10, 2, 30, 5});
  Opened& a1 = open(table, "a");
  open(table, "a");
  Opened& a3 = open(table, "a");
  Opened& b1 = open(table, "b");
  EXPECT_EQ(a3.entry, nullptr);
  EXPECT_TRUE(a3.ends.shut());
  EXPECT_NE(b1.entry, nullptr);
  EXPECT_FALSE(b1.ends.shut());

  // A place that is given back, dropped or closed, can be taken again.
  table.closed(a1.entry);
  EXPECT_NE(open(table, "a").entry, nullptr);
  EXPECT_EQ(table.open(), 3U);
}

// When the table is full, a new connection takes the place of one that has not sent a whole request yet, from the
// network that holds most of those; then of the one that has waited longest for its next request; and never of one
// whose reply is being made.
TEST_F(ConnectionsTest, AFullTableMakesRoomFromThoseThatWait) {
  Connections table({5, 4, 30, 30});
  Opened& z1 = open(table, "z");  // the oldest, alone on its network
  Opened& a1 = open(table, "a");
  Opened& a2 = open(table, "a");
  Opened& b1 = open(table, "b");
  Opened& c1 = open(table, "c");
  table.arrived(b1.entry);
  table.arrived(c1.entry);
  table.answered(c1.entry);

  Opened& d1 = open(table, "d");
  EXPECT_TRUE(a1.ends.shut());
  EXPECT_FALSE(a2.ends.shut());
  EXPECT_FALSE(z1.ends.shut());
  ASSERT_NE(d1.entry, nullptr);
  table.closed(a1.entry);

  table.arrived(z1.entry);
  table.arrived(a2.entry);
  table.arrived(d1.entry);
  table.answered(a2.entry);  // after c1's, so c1 has waited longer
  Opened& e1 = open(table, "e");
  EXPECT_TRUE(c1.ends.shut());
  EXPECT_FALSE(a2.ends.shut());
  ASSERT_NE(e1.entry, nullptr);

  table.arrived(a2.entry);
  table.arrived(e1.entry);
  Opened& f1 = open(table, "f");
  EXPECT_EQ(f1.entry, nullptr);
  EXPECT_TRUE(f1.ends.shut());
  for (const Opened* answering : {&z1, &a2, &b1, &d1, &e1}) EXPECT_FALSE(answering->ends.shut());
  EXPECT_EQ(table.open(), 5U);
}

// A request must arrive whole in its time, however it trickles; while the table is nearly full, a first request has
// less time, while a later one keeps its own.
TEST_F(ConnectionsTest, RequestsAreTimedAndFirstOnesHaveLessWhileTheTableIsCrowded) {
  {
    Connections table({8, 8, 0.3, 0.1});
    Opened& waiting = open(table, "a");
    Opened& answering = open(table, "a");
    table.arrived(answering.entry);
    EXPECT_TRUE(waiting.ends.shut(3000));
    EXPECT_FALSE(answering.ends.shut(500));
    table.answered(answering.entry);
    EXPECT_TRUE(answering.ends.shut(3000));
  }
  {
    Connections table({4, 4, 30, 0.1});
    Opened& next = open(table, "a");
    table.arrived(next.entry);
    table.answered(next.entry);
    Opened& first = open(table, "b");
    EXPECT_FALSE(first.ends.shut(500));  // half full
    open(table, "c");                    // three of four
    EXPECT_TRUE(first.ends.shut(3000));
    EXPECT_FALSE(next.ends.shut());
  }
}

// A reply must go out at the least rate once its first seconds are over; one that is being made is not timed, nor is
// a connection once its reply has gone.
TEST_F(ConnectionsTest, RepliesGoOutAtTheLeastRate) {
  Connections table({8, 8, 30, 30, 20000, 0.3});
  Opened& stalled = open(table, "a");
  Opened& steady = open(table, "a");
  Opened& making = open(table, "a");
  for (const Opened* opened : {&stalled, &steady, &making}) table.arrived(opened->entry);
  EXPECT_TRUE(table.sending(stalled.entry, 1000));
  EXPECT_TRUE(table.sending(steady.entry, 1000));
  for (int i = 0; i < 12; ++i) {  // five times the least
    steady.ends.send(10000);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(stalled.ends.shut());
  EXPECT_FALSE(steady.ends.shut());
  EXPECT_FALSE(making.ends.shut());
  table.answered(steady.entry);
  EXPECT_FALSE(steady.ends.shut(600));
  EXPECT_EQ(table.open(), 2U);
}

// When no place waits, a new connection takes that of the slowest sender, not the oldest, from the network with the
// most replies going out, but only if that network holds at least two places more than its own: a crowd does not
// take places from itself, nor from a newcomer alone on its network.
TEST_F(ConnectionsTest, AFullTableTakesThePlaceOfTheSlowestSenderOfTheNetworkWithTheMost) {
  Connections table({4, 4, 30, 0.4, 1, 30});
  Opened& a1 = open(table, "a");
  Opened& a2 = open(table, "a");
  Opened& a3 = open(table, "a");
  Opened& b1 = open(table, "b");
  for (const Opened* opened : {&a1, &a2, &a3, &b1}) {
    table.arrived(opened->entry);
    table.sending(opened->entry, 100);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(250));  // till the table has looked at them
  a1.ends.send(10000);                                          // only a1's client takes anything of its reply
  std::this_thread::sleep_for(std::chrono::milliseconds(250));

  Opened& b2 = open(table, "b");
  ASSERT_NE(b2.entry, nullptr);
  EXPECT_TRUE(a2.ends.shut());
  for (const Opened* kept : {&a1, &a3, &b1}) EXPECT_FALSE(kept->ends.shut());
  table.closed(a2.entry);

  Opened& a4 = open(table, "a");  // a holds 2, as many as b
  EXPECT_EQ(a4.entry, nullptr);
  Opened& c1 = open(table, "c");
  ASSERT_NE(c1.entry, nullptr);
  EXPECT_TRUE(a3.ends.shut());
  for (const Opened* kept : {&a1, &b1, &b2}) EXPECT_FALSE(kept->ends.shut());
  EXPECT_EQ(table.open(), 4U);
}

// The replies going out hold so many bytes at most. Past that, a reply takes the room of the slowest sender holding
// some, from the network whose replies hold the most, if they hold more than its own network's would; else it is
// refused, and counted as empty.
TEST_F(ConnectionsTest, RepliesGoingOutAreBoundedAndALighterNetworkTakesRoomFromTheHeaviest) {
  Connections table({10, 10, 30, 0.4, 1, 30, 1000});
  Opened& a1 = open(table, "a");
  Opened& a2 = open(table, "a");
  Opened& a3 = open(table, "a");
  Opened& b1 = open(table, "b");
  for (const Opened* opened : {&a1, &a2, &a3, &b1}) table.arrived(opened->entry);
  EXPECT_TRUE(table.sending(a1.entry, 400));
  EXPECT_TRUE(table.sending(a2.entry, 400));
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  a1.ends.send(10000);
  std::this_thread::sleep_for(std::chrono::milliseconds(250));

  EXPECT_FALSE(table.sending(a3.entry, 300));
  EXPECT_EQ(table.unsent(), 800U);
  EXPECT_TRUE(table.mayReply(b1.entry));
  EXPECT_TRUE(table.sending(b1.entry, 300));
  EXPECT_TRUE(a2.ends.shut());
  for (const Opened* kept : {&a1, &a3, &b1}) EXPECT_FALSE(kept->ends.shut());
  EXPECT_EQ(table.unsent(), 1100U);  // until the one dropped is closed
  table.closed(a2.entry);
  EXPECT_EQ(table.unsent(), 700U);

  EXPECT_TRUE(table.sending(a3.entry, 300));
  EXPECT_FALSE(table.mayReply(a1.entry));
  EXPECT_TRUE(table.mayReply(b1.entry));
  table.answered(a1.entry);
  table.answered(b1.entry);
  EXPECT_EQ(table.unsent(), 300U);
  EXPECT_TRUE(table.mayReply(a1.entry));
}

// A network that holds no place may take that of the slowest sender of all, wherever it is, once it has less than
// half its first seconds left before it falls behind the least rate; so may a reply take the room of such a sender's
// reply. One that keeps up is left alone.
class BehindTheLeastRate : public ConnectionsTest {
protected:
  // Its client takes that many bytes of its reply at once, once the table has looked at it, and then nothing.
  static void stall(const Opened& sender, std::size_t bytes) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    sender.ends.send(bytes);
  }
  // Its client takes its reply at five times the least rate for that long.
  static void keepUp(const Opened& sender, int tenthsOfASecond) {
    for (int i = 0; i < tenthsOfASecond; ++i) {
      sender.ends.send(10000);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  // Into the second half of the first second past the first seconds: behind, and not yet dropped.
  static void waitTillBehind() { std::this_thread::sleep_for(std::chrono::milliseconds(1250)); }
};

TEST_F(BehindTheLeastRate, ANetworkWithNoPlaceMayTakeTheSlowestSendersWhereverItIs) {
  Connections table({1, 4, 30, 0.4, 20000, 1, 1000});
  Opened& a1 = open(table, "a");
  table.arrived(a1.entry);
  EXPECT_TRUE(table.sending(a1.entry, 900));
  stall(a1, 10000);
  waitTillBehind();
  Opened& b1 = open(table, "b");
  ASSERT_NE(b1.entry, nullptr);
  EXPECT_TRUE(a1.ends.shut());
  table.closed(a1.entry);

  table.arrived(b1.entry);
  EXPECT_TRUE(table.sending(b1.entry, 900));
  keepUp(b1, 13);
  EXPECT_EQ(open(table, "c").entry, nullptr);
  EXPECT_FALSE(b1.ends.shut());
}

TEST_F(BehindTheLeastRate, AReplyFromANetworkWithNoneMayTakeTheRoomOfTheSlowestSendersWhereverItIs) {
  Connections table({4, 4, 30, 0.4, 20000, 1, 1000});
  Opened& a1 = open(table, "a");
  Opened& b1 = open(table, "b");
  Opened& c1 = open(table, "c");
  for (const Opened* opened : {&a1, &b1, &c1}) table.arrived(opened->entry);
  EXPECT_TRUE(table.sending(a1.entry, 600));
  keepUp(a1, 13);
  EXPECT_FALSE(table.sending(b1.entry, 700));
  EXPECT_FALSE(a1.ends.shut());
  table.answered(a1.entry);

  EXPECT_TRUE(table.sending(b1.entry, 900));
  stall(b1, 10000);
  waitTillBehind();
  EXPECT_TRUE(table.sending(c1.entry, 950));
  EXPECT_TRUE(b1.ends.shut());
}

}  // namespace
}  // namespace solvane::server
