#include "server/connections.h"

#include <chrono>
#include <memory>
#include <thread>

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace solvane::server {
namespace {

// A connection's two ends: the server's, which the table is given, and the client's, which sees it shut.
class Ends {
public:
  Ends() { socketpair(AF_UNIX, SOCK_STREAM, 0, ends_); }
  Ends(const Ends&) = delete;
  Ends& operator=(const Ends&) = delete;
  ~Ends() {
    close(ends_[0]);
    close(ends_[1]);
  }
  int server() const { return ends_[0]; }
  bool shut(int waitMilliseconds = 0) const {
    pollfd client{ends_[1], POLLIN, 0};
    char byte = 0;
    return poll(&client, 1, waitMilliseconds) == 1 && recv(ends_[1], &byte, 1, MSG_DONTWAIT) == 0;
  }

private:
  int ends_[2] = {-1, -1};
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
// being answered.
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

}  // namespace
}  // namespace solvane::server
