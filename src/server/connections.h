// The server's table of open connections. It bounds how many there are, in all and for each network, and drops each
// connection whose request has not fully arrived in time, however slowly it trickles in. When the table is full, a
// new connection takes the place of one that is still waiting for its request, those that have never sent a whole
// one first, from the network that holds most of them; and while it is nearly full, such a connection is given less
// time. It holds a copy of each connection's socket, so that the one it shuts is never another that took the number
// meanwhile.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>

namespace solvane::server {

class Connections {
public:
  struct Limits {
    std::size_t most;        // open at once
    std::size_t mostForOne;  // open at once from one network
    double requestSeconds;   // for a request to arrive whole
    double crowdedSeconds;   // for a connection's first request, while the table is nearly full
  };
  class Connection;

  explicit Connections(Limits limits);
  Connections(const Connections&) = delete;
  Connections& operator=(const Connections&) = delete;
  ~Connections();

  // A new connection from that network, timed from now; nullptr when it cannot be taken (its network holds its share,
  // every place is taken by a connection being answered, or no descriptor is left), and then its socket is shut.
  Connection* opened(int socket, const std::string& network);
  // Once the connection is closed, whatever became of it.
  void closed(Connection* connection);
  // Its request has fully arrived, and it is not timed while it is answered.
  void arrived(Connection* connection);
  // Its reply has gone, and the next request is timed from now.
  void answered(Connection* connection);

  std::size_t open() const;

private:
  struct Network {
    std::size_t open = 0;          // its connections, dropped ones too until they are closed
    std::list<Connection*> first;  // those waiting for their first request, oldest first
  };
  using Networks = std::map<std::string, Network>;

  void watch();
  void drop(Connection* connection);
  void unlist(Connection* connection);
  // Takes a place for a new connection, when the table is full, from one that waits; false if none does.
  bool makeRoom();

  Limits limits_;
  mutable std::mutex lock_;
  std::condition_variable wake_;
  Networks networks_;
  std::list<Connection*> first_, next_;  // waiting for their first request, and for a later one, longest first
  std::set<std::pair<std::size_t, Network*>> crowds_;  // networks with connections waiting for their first request
  std::unordered_map<Connection*, std::unique_ptr<Connection>> all_;  // every one not yet closed
  std::size_t live_ = 0;                                              // open and not dropped
  bool stopping_ = false;
  std::thread watching_;
};

}  // namespace solvane::server
