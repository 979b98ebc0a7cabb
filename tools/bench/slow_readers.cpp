// solvane-bench-slow-readers: a crowd of slow readers against a running server, and what others meet beside it.
// The crowd opens many connections from a few addresses, each sending many chat fetches one after another and
// reading a little of the replies now and then, and connects again whenever it is dropped; meanwhile a newcomer from
// another address fetches the same channel on a new connection every half second, an honest reader on a slow line
// fetches the largest reply there is, and the server's memory is followed. Run by scripts/bench-slow-readers.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>
#include <arpa/inet.h>
#include <fmt/core.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "bench/readings.h"
#include "platform/web/form.h"
#include "services/protocol.h"

namespace solvane::bench {
namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point began) { return std::chrono::duration<double>(Clock::now() - began).count(); }

// A numeric address and a port, IPv4 or IPv6.
struct Address {
  sockaddr_storage where{};
  socklen_t size = 0;
};

Address addressOf(const std::string& text, int port) {
  Address address;
  if (text.find(':') == std::string::npos) {
    sockaddr_in ipv4{.sin_family = AF_INET, .sin_port = htons(static_cast<uint16_t>(port)), .sin_addr = {}};
    if (inet_pton(AF_INET, text.c_str(), &ipv4.sin_addr) != 1) throw std::runtime_error("not an address: " + text);
    std::memcpy(&address.where, &ipv4, sizeof ipv4);
    address.size = sizeof ipv4;
  } else {
    sockaddr_in6 ipv6{};
    ipv6.sin6_family = AF_INET6;
    ipv6.sin6_port = htons(static_cast<uint16_t>(port));
    if (inet_pton(AF_INET6, text.c_str(), &ipv6.sin6_addr) != 1) throw std::runtime_error("not an address: " + text);
    std::memcpy(&address.where, &ipv6, sizeof ipv6);
    address.size = sizeof ipv6;
  }
  return address;
}

// A socket from that address to the server, connecting without waiting; a receive buffer of that size if one is
// given, as a slow line's window is small.
int connectFrom(const Address& from, const Address& to, int receiveBuffer = 0) {
  const int connection = socket(to.where.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (connection < 0) throw std::runtime_error("socket");
  const int on = 1;
  setsockopt(connection, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &on, sizeof on);  // ports are chosen by connect
  setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  if (receiveBuffer > 0) setsockopt(connection, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
  if (bind(connection, reinterpret_cast<const sockaddr*>(&from.where), from.size) != 0)
    throw std::runtime_error(fmt::format("bind: {}", std::strerror(errno)));
  if (connect(connection, reinterpret_cast<const sockaddr*>(&to.where), to.size) != 0 && errno != EINPROGRESS)
    throw std::runtime_error(fmt::format("connect: {}", std::strerror(errno)));
  return connection;
}

std::string request(std::string_view path, std::string_view body) {
  return fmt::format(
      "POST {} HTTP/1.1\r\nHost: bench\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: "
      "{}\r\n\r\n{}",
      path, body.size(), body);
}

std::string fetchOf(int channel) {
  return request(protocol::fetchChat, fmt::format("systemCall=1&channelCall={}", channel));
}

// What came back on a connection for one request: the status, the body's length, the bytes that came, head and all,
// and whether all of the body came.
struct Reply {
  int status = 0;
  std::size_t length = 0, received = 0;
  bool whole = false;
};

// How many bytes the reader may take now, having taken so many since it began, at most that many a second if a rate
// is given.
std::size_t allowance(double bytesPerSecond, Clock::time_point began, std::size_t taken) {
  constexpr std::size_t most = 65536;
  if (bytesPerSecond <= 0) return most;
  const double left = bytesPerSecond * secondsSince(began) - static_cast<double>(taken);
  return left < 1 ? 0 : std::min(most, static_cast<std::size_t>(left));
}

// Where the whole reply ends in what has come, once its head has come, filling in its status and length; 0 while the
// head has not come, and nullopt if it has no length.
std::optional<std::size_t> endOf(const std::string& got, Reply& reply) {
  const auto head = got.find("\r\n\r\n");
  if (head == std::string::npos) return 0;
  if (got.starts_with("HTTP/1.1 ")) reply.status = std::atoi(got.c_str() + 9);
  const auto at = got.find("Content-Length: ");
  if (at == std::string::npos || at > head) return std::nullopt;
  reply.length = std::stoul(got.substr(at + 16));
  return head + 4 + reply.length;
}

// Sends one request and reads its reply, at most that many bytes a second if a rate is given, for at most that
// long.
Reply ask(int connection, const std::string& text, double limit, double bytesPerSecond = 0) {
  const auto began = Clock::now();
  std::size_t written = 0;
  std::string got;
  std::size_t end = 0;  // of the whole reply, once its head has come
  Reply reply;
  while (secondsSince(began) < limit) {
    const bool writing = written < text.size();
    pollfd waiting{connection, static_cast<short>(writing ? POLLOUT : POLLIN), 0};
    if (poll(&waiting, 1, 50) <= 0) continue;
    if (writing) {
      const ssize_t sent = send(connection, text.data() + written, text.size() - written, MSG_NOSIGNAL);
      if (sent <= 0) break;
      written += static_cast<std::size_t>(sent);
      continue;
    }
    const std::size_t most = allowance(bytesPerSecond, began, got.size());
    if (most == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      continue;
    }
    char chunk[65536];
    const ssize_t count = recv(connection, chunk, most, 0);
    if (count <= 0) break;
    got.append(chunk, static_cast<std::size_t>(count));
    if (end == 0) {
      const auto found = endOf(got, reply);
      if (!found) break;
      end = *found;
      if (end == 0) continue;
    }
    if (got.size() >= end) {
      reply.whole = true;
      break;
    }
  }
  reply.received = got.size();
  return reply;
}

// Posts that many lines to a channel, each of 100 times that character and under a name of 16 times another, so
// that a fetch of it is as long as those characters make it.
void fill(const Address& from, const Address& to, int channel, const std::string& character, const std::string& letter,
          int lines) {
  std::string words, name;
  for (int i = 0; i < 100; ++i) words += character;
  for (int i = 0; i < 16; ++i) name += letter;
  const std::string body = encodeForm({{"namex", name},
                                       {"chatx", words},
                                       {"unitx", "151"},
                                       {"skintonex", "10"},
                                       {"levelnum", "900"},
                                       {"stickerx", "27"},
                                       {"accountx", "999999999"},
                                       {"channelx", std::to_string(channel)},
                                       {"namecolor", "10"},
                                       {"chatcolor", "10"},
                                       {"bubblecolor", "10"}});
  for (int line = 0; line < lines; ++line) {
    const int connection = connectFrom(from, to);
    const Reply reply = ask(connection, request(protocol::postChat, body), 5);
    close(connection);
    if (reply.status != 200) throw std::runtime_error(fmt::format("a chat post got {}", reply.status));
  }
  const int connection = connectFrom(from, to);
  const Reply reply = ask(connection, fetchOf(channel), 5);
  close(connection);
  fmt::print("channel {}: a fetch is {} bytes\n", channel, reply.length);
}

// Connections from a few addresses that each send that many fetches one after another, read so many bytes of their
// replies every so many seconds, and connect again as soon as they are dropped.
class Crowd {
public:
  Crowd(std::vector<Address> from, const Address& to, int connections, std::string requests, int readBytes,
        double readSeconds)
      : from_(std::move(from)),
        to_(to),
        requests_(std::move(requests)),
        readBytes_(readBytes),
        readSeconds_(readSeconds),
        events_(epoll_create1(EPOLL_CLOEXEC)),
        readers_(static_cast<std::size_t>(connections)) {
    for (std::size_t which = 0; which < readers_.size(); ++which) open(which);
  }
  Crowd(const Crowd&) = delete;
  Crowd& operator=(const Crowd&) = delete;
  ~Crowd() {
    for (const Reader& reader : readers_) close(reader.socket);
    close(events_);
  }

  void run(const std::atomic<bool>& stop) {
    std::vector<char> chunk(static_cast<std::size_t>(readBytes_));
    while (!stop) {
      epoll_event ready[256];
      const int count = epoll_wait(events_, ready, 256, 20);
      for (int i = 0; i < count; ++i) {
        Reader& reader = readers_[ready[i].data.u64];
        if (!reader.sent && (ready[i].events & EPOLLOUT) && !(ready[i].events & (EPOLLERR | EPOLLHUP))) {
          reader.sent = send(reader.socket, requests_.data(), requests_.size(), MSG_NOSIGNAL) > 0;
          epoll_event wanted{.events = EPOLLRDHUP, .data = {.u64 = ready[i].data.u64}};
          epoll_ctl(events_, EPOLL_CTL_MOD, reader.socket, &wanted);
          continue;
        }
        reopen(ready[i].data.u64);
      }
      const auto now = Clock::now();
      for (std::size_t which = 0; which < readers_.size(); ++which) {
        Reader& reader = readers_[which];
        if (!reader.sent || now < reader.nextRead) continue;
        reader.nextRead += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(readSeconds_));
        const ssize_t got = recv(reader.socket, chunk.data(), chunk.size(), MSG_DONTWAIT);
        if (got > 0) read_ += got;
        if (got == 0 || (got < 0 && errno != EAGAIN)) reopen(which);
      }
    }
  }

  int64_t reconnects() const { return reconnects_; }
  int64_t read() const { return read_; }

private:
  struct Reader {
    int socket = -1;
    bool sent = false;
    Clock::time_point nextRead;
  };

  void open(std::size_t which) {
    Reader& reader = readers_[which];
    reader.socket = connectFrom(from_[which % from_.size()], to_);
    reader.sent = false;
    // Their reads are spread over the interval, as those of many clients would be.
    reader.nextRead = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                                         readSeconds_ * static_cast<double>(random_() % 1000) / 1000));
    epoll_event wanted{.events = EPOLLOUT | EPOLLRDHUP, .data = {.u64 = which}};
    epoll_ctl(events_, EPOLL_CTL_ADD, reader.socket, &wanted);
  }

  void reopen(std::size_t which) {
    close(readers_[which].socket);
    open(which);
    ++reconnects_;
  }

  std::vector<Address> from_;
  Address to_;
  std::string requests_;
  int readBytes_;
  double readSeconds_;
  int events_;
  std::vector<Reader> readers_;
  std::mt19937 random_{7};
  int64_t reconnects_ = 0, read_ = 0;
};

// The times of the newcomer's fetches, in seconds, and none for those not answered whole within the limit; and how
// many of those failed in each way.
std::vector<std::optional<double>> newcomer(const Address& from, const Address& to, int channel, int fetches,
                                            double interval, double limit, std::map<std::string, int>& failed) {
  std::vector<std::optional<double>> times;
  auto next = Clock::now();
  for (int i = 0; i < fetches; ++i) {
    std::this_thread::sleep_until(next);
    next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(interval));
    const auto began = Clock::now();
    const int connection = connectFrom(from, to);
    const Reply reply = ask(connection, fetchOf(channel), limit);
    close(connection);
    if (reply.status == 200 && reply.whole) {
      times.emplace_back(secondsSince(began));
    } else {
      times.emplace_back();
      ++failed[reply.status != 0    ? fmt::format("status {}", reply.status)
               : reply.received > 0 ? "cut short"
                                    : "no reply"];
    }
  }
  return times;
}

void slowReader(const Address& from, const Address& to, int channel, double bytesPerSecond, double limit,
                std::string& said) {
  const auto began = Clock::now();
  const int connection = connectFrom(from, to, 4096);
  const Reply reply = ask(connection, fetchOf(channel), limit, bytesPerSecond);
  close(connection);
  said = fmt::format(
      "an honest reader at {:.0f} bytes a second fetching channel {}: status {}, {} bytes of a {}-byte reply, {}, in "
      "{:.1f} s",
      bytesPerSecond, channel, reply.status, reply.received, reply.length, reply.whole ? "whole" : "cut short",
      secondsSince(began));
}

void sayNewcomer(const std::vector<std::optional<double>>& times, const std::map<std::string, int>& failed,
                 double limit) {
  std::vector<double> answered;
  for (const auto& time : times)
    if (time) answered.push_back(*time);
  std::sort(answered.begin(), answered.end());
  const auto inTime = std::ranges::count_if(answered, [&](double time) { return time <= limit; });
  fmt::print("a newcomer's fetch on a new connection: {} of {} answered within {:.0f} s", inTime, times.size(), limit);
  if (!answered.empty())
    fmt::print(" (p50 {:.0f} ms, p95 {:.0f} ms, max {:.0f} ms of the {} answered within 5 s)",
               answered[answered.size() / 2] * 1000, answered[answered.size() * 95 / 100] * 1000,
               answered.back() * 1000, answered.size());
  for (const auto& [how, count] : failed) fmt::print("; {} {}", count, how);
  fmt::print("\n");
}

}  // namespace
}  // namespace solvane::bench

// NOLINTNEXTLINE(bugprone-exception-escape): what escapes ends the run with its message
int main(int argc, char** argv) {
  using namespace solvane::bench;
  CLI::App app("A crowd of slow readers against a running server, and what others meet beside it.",
               "solvane-bench-slow-readers");
  std::string server = "127.0.0.1", newcomerFrom, slowFrom, fillFrom;
  std::vector<std::string> crowdFrom;
  int port = 0, connections = 4096, pipelined = 40, readBytes = 4096, channel = 2, largest = 3, fetches = 100;
  int pid = 0, fillLines = 0;
  double readSeconds = 3, warmUp = 10, interval = 0.5, limit = 2;
  std::vector<double> slowRates;
  app.add_option("--server", server, "The server's address (default: 127.0.0.1)");
  app.add_option("--port", port, "... and port")->required();
  app.add_option("--fill-from", fillFrom, "First fill the channels, posting from this address");
  app.add_option("--fill-lines", fillLines, "... with this many lines each");
  app.add_option("--crowd-from", crowdFrom, "The crowd's addresses");
  app.add_option("--connections", connections, "The crowd's connections (default: 4096)");
  app.add_option("--pipelined", pipelined, "Fetches each of them sends at once (default: 40)");
  app.add_option("--read-bytes", readBytes, "Bytes each reads at a time (default: 4096)");
  app.add_option("--read-seconds", readSeconds, "... every so many seconds (default: 3)");
  app.add_option("--channel", channel, "The channel they fetch (default: 2)");
  app.add_option("--warm-up", warmUp, "Seconds the crowd runs before the newcomer starts (default: 10)");
  app.add_option("--newcomer-from", newcomerFrom, "The newcomer's address");
  app.add_option("--fetches", fetches, "How many fetches the newcomer makes (default: 100)");
  app.add_option("--interval", interval, "... one every so many seconds (default: 0.5)");
  app.add_option("--limit", limit, "Seconds within which a fetch counts as answered (default: 2)");
  app.add_option("--slow-from", slowFrom, "The honest slow reader's address");
  app.add_option("--slow-rates", slowRates, "... and the bytes a second it reads at, one fetch for each");
  app.add_option("--largest", largest, "... of this channel (default: 3)");
  app.add_option("--server-pid", pid, "The server's process, for its memory");
  CLI11_PARSE(app, argc, argv);
  try {
    const Address to = addressOf(server, port);
    const auto local = [](const std::string& text) { return addressOf(text, 0); };
    if (!fillFrom.empty() && fillLines > 0) {
      fill(local(fillFrom), to, channel, "\xe3\x81\x82", "\xe3\x81\x82", fillLines);          // U+3042, three bytes
      fill(local(fillFrom), to, largest, "\xf0\x9f\x90\x9a", "\xf0\x9f\x90\x9a", fillLines);  // U+1F41A, four bytes
    }
    std::vector<Address> crowdAddresses;
    crowdAddresses.reserve(crowdFrom.size());
    for (const std::string& text : crowdFrom) crowdAddresses.push_back(local(text));
    std::string requests;
    for (int i = 0; i < pipelined; ++i) requests += fetchOf(channel);

    std::atomic<bool> stop = false;
    std::optional<Crowd> crowd;
    std::thread crowding;
    if (!crowdAddresses.empty()) {
      crowd.emplace(crowdAddresses, to, connections, requests, readBytes, readSeconds);
      crowding = std::thread([&] { crowd->run(stop); });
    }
    int64_t mostResident = pid ? memoryOf(pid, "VmRSS:") : 0, mostPages = socketPages();
    std::atomic<bool> measuring = true;
    std::thread following([&] {
      while (measuring) {
        if (pid) mostResident = std::max(mostResident, memoryOf(pid, "VmRSS:"));
        mostPages = std::max(mostPages, socketPages());
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
      }
    });
    const auto began = Clock::now();
    if (crowd) std::this_thread::sleep_for(std::chrono::duration<double>(warmUp));

    std::vector<std::string> slowSaid(slowRates.size());
    std::thread slow([&] {
      for (std::size_t i = 0; i < slowRates.size(); ++i)
        slowReader(local(slowFrom), to, largest, slowRates[i], 600, slowSaid[i]);
    });
    std::vector<std::optional<double>> times;
    std::map<std::string, int> failed;
    if (!newcomerFrom.empty())
      times = newcomer(local(newcomerFrom), to, channel, fetches, interval, std::max(limit, 5.0), failed);
    slow.join();
    const double seconds = secondsSince(began);
    stop = true;
    if (crowding.joinable()) crowding.join();
    measuring = false;
    following.join();

    if (crowd) {
      fmt::print(
          "{} connections from {} addresses, {} fetches sent at once on each, reading {} bytes every {:.0f} s: {:.1f} "
          "MB/s read in all, {} times connected again in {:.0f} s\n",
          connections, crowdAddresses.size(), pipelined, readBytes, readSeconds, crowd->read() / seconds / 1e6,
          crowd->reconnects(), seconds);
    }
    if (!times.empty()) sayNewcomer(times, failed, limit);
    for (const std::string& said : slowSaid) fmt::print("{}\n", said);
    if (pid)
      fmt::print("server memory: {:.0f} MB at most (high-water mark {:.0f} MB)\n", mostResident / 1e3,
                 memoryOf(pid, "VmHWM:") / 1e3);
    if (crowd) fmt::print("the system's socket buffers: {:.0f} MB at most, both ends\n", mostPages * 4096 / 1e6);
  } catch (const std::exception& error) {
    fmt::print(stderr, "solvane-bench-slow-readers: {}\n", error.what());
    return 1;
  }
}
