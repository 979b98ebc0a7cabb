#include "server/connections.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <limits>
#include <memory>

#include <fcntl.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace solvane::server {
namespace {

double secondsNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Bytes of what was sent on the socket that the client has taken, so far; 0 where the system does not say.
std::uint64_t takenFrom(int socket) {
  tcp_info info{};
  socklen_t size = sizeof info;
  if (getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &size) != 0 ||
      size < offsetof(tcp_info, tcpi_bytes_acked) + sizeof info.tcpi_bytes_acked)
    return 0;
  return info.tcpi_bytes_acked;
}

// Moves a network to its new count among the ranked ones, where it stays only while the count is above 0.
template <typename Ranks, typename Network>
void rerank(Ranks& ranks, Network* network, std::size_t was, std::size_t now) {
  if (was == now) return;
  auto held = was > 0 ? ranks.extract({was, network}) : typename Ranks::node_type();
  if (now == 0) return;
  if (held.empty()) {
    ranks.insert({now, network});
  } else {
    held.value().first = now;
    ranks.insert(std::move(held));
  }
}

}  // namespace

class Connections::Connection {
public:
  enum class State { first, answering, sending, next, dropped };

  int socket = -1;
  Networks::iterator network;
  State state = State::first;
  double since = 0;         // when it began to wait for the request that it is sending, or to send its reply
  std::uint64_t taken = 0;  // by the client when its reply was first looked at
  bool looked = false;      // and so ranked by its speed
  std::size_t bytes = 0;    // of its reply, counted among those going out
  // When its reply falls behind the least rate if the client takes no more of it, as last looked at; the slowest
  // sender is the one due first.
  double due = std::numeric_limits<double>::infinity();
  // Its places on the lists of the table and of its network, each kept in a list of its own while it is on none, so
  // that moving it from one to another takes no memory.
  std::list<Connection*> offTable{this}, offNetwork{this};
  std::list<Connection*>::iterator inTable = offTable.begin(), inNetwork = offNetwork.begin();

  void join(std::list<Connection*>& table, std::list<Connection*>* network) {
    table.splice(table.end(), offTable, inTable);
    if (network) network->splice(network->end(), offNetwork, inNetwork);
  }
  void leave(std::list<Connection*>& table, std::list<Connection*>* network) {
    offTable.splice(offTable.end(), table, inTable);
    if (network) offNetwork.splice(offNetwork.end(), *network, inNetwork);
  }
};

Connections::Connections(Limits limits) : limits_(limits), watching_([this] { watch(); }) {}

Connections::~Connections() {
  {
    const std::lock_guard guard(lock_);
    stopping_ = true;
  }
  wake_.notify_all();
  watching_.join();
  for (const auto& [connection, held] : all_) close(connection->socket);
}

Connections::Connection* Connections::opened(int socket, const std::string& network) {
  const int copy = fcntl(socket, F_DUPFD_CLOEXEC, 0);
  if (copy >= 0) {
    const std::lock_guard guard(lock_);
    const auto [place, isNew] = networks_.try_emplace(network);
    Network& own = place->second;
    if (own.open < limits_.mostForOne && (live_ < limits_.most || makeRoom(own))) {
      auto made = std::make_unique<Connection>();
      Connection* connection = made.get();
      connection->socket = copy;
      connection->network = place;
      connection->since = secondsNow();
      all_.emplace(connection, std::move(made));
      rerank(crowds_, &own, own.first.size(), own.first.size() + 1);
      connection->join(first_, &own.first);
      ++own.open;
      ++own.live;
      ++live_;
      return connection;
    }
    if (isNew) networks_.erase(place);
    close(copy);
  }
  shutdown(socket, SHUT_RDWR);
  return nullptr;
}

void Connections::closed(Connection* connection) {
  if (!connection) return;
  {
    const std::lock_guard guard(lock_);
    Network& own = connection->network->second;
    if (connection->state != Connection::State::dropped) {
      unlist(connection);
      --own.live;
      --live_;
    } else {
      leaving_ -= connection->bytes;
    }
    unsent_ -= connection->bytes;
    if (--own.open == 0) networks_.erase(connection->network);
    close(connection->socket);
    all_.erase(connection);
  }
}

void Connections::arrived(Connection* connection) {
  if (!connection) return;
  const std::lock_guard guard(lock_);
  if (connection->state == Connection::State::dropped) return;
  unlist(connection);
  connection->state = Connection::State::answering;
}

bool Connections::mayReply(const Connection* connection) const {
  if (!connection) return false;
  if (unsent_ - leaving_ < limits_.mostUnsent) return true;  // a hint: the reply's room is taken when it is sent
  const std::lock_guard guard(lock_);
  return unsent_ - leaving_ < limits_.mostUnsent || roomFrom(connection->network->second, 0);
}

bool Connections::sending(Connection* connection, std::size_t bytes) {
  if (!connection) return bytes == 0;
  const std::lock_guard guard(lock_);
  if (connection->state == Connection::State::dropped) return bytes == 0;
  unlist(connection);
  unsent_ -= connection->bytes;
  connection->bytes = 0;
  Network& own = connection->network->second;
  // Those dropped free their room once they are closed, which is soon; until then they may hold as much again.
  bool room = true;
  while (room && unsent_ - leaving_ + bytes > limits_.mostUnsent) {
    Connection* holding = unsent_ + bytes <= 2 * limits_.mostUnsent ? roomFrom(own, bytes) : nullptr;
    if (holding) {
      drop(holding);
    } else {
      room = false;
    }
  }
  if (room) connection->bytes = bytes;
  connection->state = Connection::State::sending;
  connection->since = secondsNow();
  connection->looked = false;
  connection->due = dueAt(connection->since, 0);
  rerank(sending_, &own, own.senders.size(), own.senders.size() + 1);
  rerank(heavy_, &own, own.unsent, own.unsent + connection->bytes);
  connection->join(senders_, &own.senders);
  own.unsent += connection->bytes;
  unsent_ += connection->bytes;
  return room;
}

void Connections::answered(Connection* connection) {
  if (!connection) return;
  const std::lock_guard guard(lock_);
  if (connection->state == Connection::State::dropped) return;
  unlist(connection);
  unsent_ -= connection->bytes;
  connection->bytes = 0;
  connection->state = Connection::State::next;
  connection->since = secondsNow();
  connection->join(next_, nullptr);
}

std::size_t Connections::open() const {
  const std::lock_guard guard(lock_);
  return live_;
}

std::size_t Connections::unsent() const {
  const std::lock_guard guard(lock_);
  return unsent_;
}

// Takes it off the lists that it is on, and its bytes off its network's; they stay counted in all.
void Connections::unlist(Connection* connection) {
  Network& own = connection->network->second;
  if (connection->state == Connection::State::first) {
    rerank(crowds_, &own, own.first.size(), own.first.size() - 1);
    connection->leave(first_, &own.first);
  } else if (connection->state == Connection::State::sending) {
    rerank(sending_, &own, own.senders.size(), own.senders.size() - 1);
    rerank(heavy_, &own, own.unsent, own.unsent - connection->bytes);
    own.unsent -= connection->bytes;
    connection->leave(senders_, &own.senders);
    if (connection->looked) rank(connection, false);
  } else if (connection->state == Connection::State::next) {
    connection->leave(next_, nullptr);
  }
}

void Connections::drop(Connection* connection) {
  // What the system still holds of a reply cut short is thrown away once the socket is closed, not left to trickle
  // out; a reply that has all gone from here still goes out whole.
  if (connection->state == Connection::State::sending) {
    const linger cut{1, 0};
    setsockopt(connection->socket, SOL_SOCKET, SO_LINGER, &cut, sizeof cut);
  }
  shutdown(connection->socket, SHUT_RDWR);
  unlist(connection);
  leaving_ += connection->bytes;
  connection->state = Connection::State::dropped;
  --connection->network->second.live;
  --live_;
}

bool Connections::makeRoom(const Network& own) {
  if (!crowds_.empty() && crowds_.rbegin()->first > own.first.size() + 1) {
    drop(crowds_.rbegin()->second->first.front());
  } else if (!next_.empty()) {
    drop(next_.front());
  } else if (Connection* sender = placeFrom(own)) {
    drop(sender);
  } else {
    return false;
  }
  return true;
}

Connections::Connection* Connections::placeFrom(const Network& own) const {
  if (!sending_.empty() && sending_.rbegin()->second != &own) {
    const Network& most = *sending_.rbegin()->second;
    if (most.live >= own.live + 2) return slowest(most, false);
  }
  return own.live == 0 ? slowestBehind(speeds_) : nullptr;
}

Connections::Connection* Connections::roomFrom(const Network& own, std::size_t bytes) const {
  if (!heavy_.empty() && heavy_.rbegin()->second != &own) {
    const Network& heaviest = *heavy_.rbegin()->second;
    Connection* sender = slowest(heaviest, true);
    if (heaviest.unsent > own.unsent + bytes && heaviest.unsent > sender->bytes) return sender;
  }
  return own.unsent == 0 ? slowestBehind(holders_) : nullptr;
}

Connections::Connection* Connections::slowestBehind(const Speeds& speeds) const {
  if (speeds.empty()) return nullptr;
  const auto& [due, sender] = *speeds.begin();
  return due - secondsNow() < limits_.sendingSeconds / 2 ? sender : nullptr;
}

double Connections::dueAt(double since, double taken) const {
  if (limits_.leastRate <= 0) return std::numeric_limits<double>::infinity();
  return since + limits_.sendingSeconds + taken / limits_.leastRate;
}

void Connections::rank(Connection* sender, bool in) {
  const std::pair key{sender->due, sender};
  if (in) {
    speeds_.insert(key);
    if (sender->bytes > 0) holders_.insert(key);
  } else {
    speeds_.erase(key);
    holders_.erase(key);
  }
}

// Of those, oldest first, the one whose client takes its reply the slowest, the first due; holding bytes among those
// going out, if asked.
Connections::Connection* Connections::slowest(const Network& network, bool holding) {
  Connection* found = nullptr;
  for (Connection* sender : network.senders)
    if ((!holding || sender->bytes > 0) && (!found || sender->due < found->due)) found = sender;
  return found;
}

void Connections::watch() {
  double shortest = std::min(limits_.requestSeconds, limits_.crowdedSeconds);
  if (limits_.leastRate > 0) shortest = std::min(shortest, limits_.sendingSeconds);
  std::unique_lock hold(lock_);
  while (!stopping_) {
    wake_.wait_for(hold, std::chrono::duration<double>(std::clamp(shortest / 4, 0.01, 1.0)));
    const double now = secondsNow();
    const bool crowded = live_ * 4 >= limits_.most * 3;
    const double firstSeconds =
        crowded ? std::min(limits_.requestSeconds, limits_.crowdedSeconds) : limits_.requestSeconds;
    while (!first_.empty() && first_.front()->since + firstSeconds <= now) drop(first_.front());
    while (!next_.empty() && next_.front()->since + limits_.requestSeconds <= now) drop(next_.front());
    for (auto at = senders_.begin(); at != senders_.end();) {
      Connection* sender = *at++;
      // Most replies have gone before they are ever looked at; what the client takes of the others counts from the
      // first look.
      const std::uint64_t total = takenFrom(sender->socket);
      if (sender->looked) {
        rank(sender, false);
      } else {
        sender->taken = total;
        sender->looked = true;
      }
      sender->due = dueAt(sender->since, static_cast<double>(total > sender->taken ? total - sender->taken : 0));
      rank(sender, true);
      if (sender->due < now) drop(sender);
    }
  }
}

}  // namespace solvane::server
