// The server's table of open connections. It bounds how many there are, in all and for each network, and drops each
// connection whose request has not fully arrived in time, however slowly it trickles in, and each whose reply goes
// out more slowly than a least rate, once its first seconds are over. When the table is full, a new connection takes
// the place of one that is still waiting for its request, those that have never sent a whole one first, from the
// network that holds most of them; or else of one waiting for its next request; or else of the slowest sender from
// the network with the most replies going out, if that network holds more places than the newcomer's, or of the
// slowest of all, for a newcomer whose network holds none, if that one is close to falling behind. While it is nearly
// full, a connection waiting for its first request is given less time. It also bounds the bytes of the replies going
// out, in all, and makes room for a reply in the same way. It holds a copy of each connection's socket, so that the
// one it shuts is never another that took the number meanwhile, and so that it can see how much of a reply the client
// has taken.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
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
    double leastRate = 0;    // bytes a second that a reply must go out at, on average, past its first seconds (0: any)
    double sendingSeconds = 0;              // those first seconds
    std::size_t mostUnsent = SIZE_MAX / 2;  // bytes of the replies going out, in all
  };
  class Connection;

  explicit Connections(Limits limits);
  Connections(const Connections&) = delete;
  Connections& operator=(const Connections&) = delete;
  ~Connections();

  // A new connection from that network, timed from now; nullptr when it cannot be taken (its network holds its share,
  // every place is taken by a connection being answered or by a network holding no more than its own, or no
  // descriptor is left), and then its socket is shut.
  Connection* opened(int socket, const std::string& network);
  // Once the connection is closed, whatever became of it.
  void closed(Connection* connection);
  // Its request has fully arrived, and it is not timed while it is answered.
  void arrived(Connection* connection);
  // Whether a reply could have room now, so that one is worth making: false when the replies going out are full and
  // none of another network's could make room for it.
  bool mayReply(const Connection* connection) const;
  // Its reply, of that many bytes, goes out from now, and is timed. False when there is no room for those bytes: it is
  // then timed as an empty reply, which the caller sends in its place.
  bool sending(Connection* connection, std::size_t bytes);
  // Its reply has gone, and the next request is timed from now.
  void answered(Connection* connection);

  std::size_t open() const;
  // Bytes of the replies going out, those of connections dropped but not yet closed too.
  std::size_t unsent() const;

private:
  struct Network {
    std::size_t open = 0;            // its connections, dropped ones too until they are closed
    std::size_t live = 0;            // those not dropped
    std::size_t unsent = 0;          // bytes of its replies going out
    std::list<Connection*> first;    // those waiting for their first request, oldest first
    std::list<Connection*> senders;  // those whose reply is going out
  };
  using Networks = std::map<std::string, Network>;
  using Ranks = std::set<std::pair<std::size_t, Network*>>;
  using Speeds = std::set<std::pair<double, Connection*>>;

  void watch();
  void drop(Connection* connection);
  void unlist(Connection* connection);
  // Takes a place for a new connection from that network, when the table is full, from one that waits or sends the
  // slowest; false if none may be taken.
  bool makeRoom(const Network& own);
  // The sender whose place a new connection from that network may take, if any: the slowest of the network with the
  // most replies going out, if it holds at least two places more; or else, for a network that holds none, the
  // slowest of all, if it has less than half its first seconds left before it falls behind the least rate.
  Connection* placeFrom(const Network& own) const;
  // Likewise, the sender whose room a reply of that many bytes from that network may take: the slowest holding some
  // of the network whose replies hold the most, if they hold more than its own network's would and more than that one
  // reply; or else, for a network whose replies hold none, the slowest holding some of all, if it is that far behind.
  Connection* roomFrom(const Network& own, std::size_t bytes) const;
  Connection* slowestBehind(const Speeds& speeds) const;
  // When a reply that began to go out then, and of which the client has taken so many bytes, falls behind.
  double dueAt(double since, double taken) const;
  static Connection* slowest(const Network& network, bool holding);
  // Ranks a sender among all by its speed, or takes it off.
  void rank(Connection* sender, bool in);

  Limits limits_;
  mutable std::mutex lock_;
  std::condition_variable wake_;
  Networks networks_;
  // Waiting for their first request, for a later one, and sending a reply, longest first.
  std::list<Connection*> first_, next_, senders_;
  Ranks crowds_;   // networks with connections waiting for their first request, by how many
  Ranks sending_;  // networks with replies going out, by how many
  Ranks heavy_;    // networks with replies going out, by their bytes
  // Those whose replies are going out, and those of them holding bytes, slowest first.
  Speeds speeds_, holders_;
  std::unordered_map<Connection*, std::unique_ptr<Connection>> all_;  // every one not yet closed
  std::size_t live_ = 0;                                              // open and not dropped
  // Bytes of the replies going out, and of those dropped and not yet closed: changed under the lock, and read without
  // it for a first look.
  std::atomic<std::size_t> unsent_ = 0, leaving_ = 0;
  bool stopping_ = false;
  std::thread watching_;
};

}  // namespace solvane::server
