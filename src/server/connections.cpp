#include "server/connections.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace solvane::server {
namespace {

double secondsNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

class Connections::Connection {
public:
  enum class State { first, answering, next, dropped };

  int socket = -1;
  Networks::iterator network;
  State state = State::first;
  double since = 0;  // when it began to wait for the request that it is sending
  std::list<Connection*>::iterator inTable, inNetwork;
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
    if (place->second.open < limits_.mostForOne && (live_ < limits_.most || makeRoom())) {
      auto made = std::make_unique<Connection>(Connection{copy, place, Connection::State::first, secondsNow(), {}, {}});
      Connection* connection = made.get();
      all_.emplace(connection, std::move(made));
      Network& own = place->second;
      crowds_.erase({own.first.size(), &own});
      connection->inNetwork = own.first.insert(own.first.end(), connection);
      crowds_.insert({own.first.size(), &own});
      connection->inTable = first_.insert(first_.end(), connection);
      ++own.open;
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
    if (connection->state != Connection::State::dropped) {
      unlist(connection);
      --live_;
    }
    if (--connection->network->second.open == 0) networks_.erase(connection->network);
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

void Connections::answered(Connection* connection) {
  if (!connection) return;
  const std::lock_guard guard(lock_);
  if (connection->state == Connection::State::dropped) return;
  unlist(connection);
  connection->state = Connection::State::next;
  connection->since = secondsNow();
  connection->inTable = next_.insert(next_.end(), connection);
}

std::size_t Connections::open() const {
  const std::lock_guard guard(lock_);
  return live_;
}

void Connections::unlist(Connection* connection) {
  if (connection->state == Connection::State::first) {
    Network& own = connection->network->second;
    crowds_.erase({own.first.size(), &own});
    own.first.erase(connection->inNetwork);
    if (!own.first.empty()) crowds_.insert({own.first.size(), &own});
    first_.erase(connection->inTable);
  } else if (connection->state == Connection::State::next) {
    next_.erase(connection->inTable);
  }
}

void Connections::drop(Connection* connection) {
  shutdown(connection->socket, SHUT_RDWR);
  unlist(connection);
  connection->state = Connection::State::dropped;
  --live_;
}

bool Connections::makeRoom() {
  if (!crowds_.empty()) {
    drop(crowds_.rbegin()->second->first.front());
  } else if (!next_.empty()) {
    drop(next_.front());
  } else {
    return false;
  }
  return true;
}

void Connections::watch() {
  const double shortest = std::min(limits_.requestSeconds, limits_.crowdedSeconds);
  std::unique_lock hold(lock_);
  while (!stopping_) {
    wake_.wait_for(hold, std::chrono::duration<double>(std::min(1.0, shortest / 4)));
    const double now = secondsNow();
    const bool crowded = live_ * 4 >= limits_.most * 3;
    const double firstSeconds = crowded ? shortest : limits_.requestSeconds;
    while (!first_.empty() && first_.front()->since + firstSeconds <= now) drop(first_.front());
    while (!next_.empty() && next_.front()->since + limits_.requestSeconds <= now) drop(next_.front());
  }
}

}  // namespace solvane::server
