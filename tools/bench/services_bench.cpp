// solvane-bench-services: fills a server's data folder with players, then measures a running server: chat fetches
// a second, how long a board's top hundred takes to come back, how long a player's restore and transfer take while
// many addresses flood the account paths, how long an ordinary request takes while thousands of connections trickle
// in, and what the server holds while thousands pipeline requests and never read; and, for the account paths alone,
// what a number crowded with copies costs, and what an owner meets while others guess. Run by scripts/bench-services
// and scripts/bench-accounts.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

#include <CLI/CLI.hpp>
#include <arpa/inet.h>
#include <fmt/core.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "bench/readings.h"
#include "services/protocol.h"
#include "services/services.h"

namespace solvane::bench {
namespace {

using Clock = std::chrono::steady_clock;

void fill(const std::string& folder, int players) {
  const auto file = std::filesystem::path(folder) / "services.sqlite";
  {
    services::Services made(file, {});  // makes the tables
    for (int line = 0; line < 150; ++line) {
      made.answer(protocol::postChat,
                  fmt::format("namex=Player{0}&chatx=Line+{0}+of+the+channel%2C+about+the+reef&unitx={1}&skintonex=3&"
                              "levelnum={2}&stickerx={3}&accountx={4}&channelx=1&namecolor=2&chatcolor=3&bubblecolor=4",
                              line, 2 + line % 140, 1 + line % 900, 1 + line % 27, 100000000 + line),
                  "bench");
    }
  }
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  const std::vector<std::string>& fields = protocol::scoreFields();
  std::string columns, values;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    columns += (i ? ", " : "") + fields[i];
    values += fmt::format("{}?{}", i ? ", " : "", i + 1);
  }
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, fmt::format("INSERT OR REPLACE INTO players ({}) VALUES ({})", columns, values).c_str(), -1,
                     &insert, nullptr);
  std::mt19937 random(12);
  for (int player = 0; player < players; ++player) {
    sqlite3_bind_int64(insert, 1, 100000000 + player);
    const std::string name = fmt::format("Player {}", player);
    sqlite3_bind_text(insert, 2, name.c_str(), -1, SQLITE_TRANSIENT);
    for (int column = 3; column <= static_cast<int>(fields.size()); ++column) {
      sqlite3_bind_int64(insert, column, static_cast<sqlite3_int64>(random() % 100000));
    }
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

// 127.0.NETWORK.HOST, one of the loopback network's addresses.
uint32_t loopback(int network, int host) { return uint32_t{127} << 24 | uint32_t(network) << 8 | uint32_t(host); }

// One kept-alive connection to 127.0.0.1, speaking just enough HTTP/1.1; from another address of the loopback
// network if it is given one, to stand for another player.
class Connection {
public:
  explicit Connection(int port, uint32_t from = INADDR_LOOPBACK) : socket_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in source{.sin_family = AF_INET, .sin_port = 0, .sin_addr = {htonl(from)}};
    if (bind(socket_, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0) throw std::runtime_error("bind");
    sockaddr_in address{
        .sin_family = AF_INET, .sin_port = htons(static_cast<uint16_t>(port)), .sin_addr = {htonl(INADDR_LOOPBACK)}};
    if (connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
      throw std::runtime_error("connect");
    const int on = 1;
    setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  }
  // From an IPv6 address of this machine, to ::1.
  Connection(int port, const in6_addr& from) : socket_(socket(AF_INET6, SOCK_STREAM, 0)) {
    sockaddr_in6 source{.sin6_family = AF_INET6, .sin6_port = 0, .sin6_flowinfo = 0, .sin6_addr = from};
    if (bind(socket_, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0) throw std::runtime_error("bind");
    sockaddr_in6 address{.sin6_family = AF_INET6,
                         .sin6_port = htons(static_cast<uint16_t>(port)),
                         .sin6_flowinfo = 0,
                         .sin6_addr = in6addr_loopback};
    if (connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
      throw std::runtime_error("connect");
    const int on = 1;
    setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() { close(socket_); }

  // The body of the reply.
  std::string post(std::string_view path, std::string_view body) {
    auto [status, reply] = ask(path, body);
    if (status != 200) throw std::runtime_error(fmt::format("status {}", status));
    return reply;
  }

  std::pair<int, std::string> ask(std::string_view path, std::string_view body) {
    const std::string request = fmt::format(
        "POST {} HTTP/1.1\r\nHost: bench\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: "
        "{}\r\n\r\n{}",
        path, body.size(), body);
    if (write(socket_, request.data(), request.size()) != static_cast<ssize_t>(request.size()))
      throw std::runtime_error("write");
    std::size_t end = 0;
    while ((end = buffer_.find("\r\n\r\n")) == std::string::npos) more();
    const std::string head = buffer_.substr(0, end);
    if (!head.starts_with("HTTP/1.1 ")) throw std::runtime_error("reply: " + head.substr(0, 20));
    const int status = std::stoi(head.substr(9, 3));
    const auto at = head.find("Content-Length: ");
    const std::size_t length = std::stoul(head.substr(at + 16));
    while (buffer_.size() < end + 4 + length) more();
    std::string reply = buffer_.substr(end + 4, length);
    buffer_.erase(0, end + 4 + length);
    return {status, reply};
  }

private:
  void more() {
    char chunk[65536];
    const ssize_t got = read(socket_, chunk, sizeof chunk);
    if (got <= 0) throw std::runtime_error("read");
    buffer_.append(chunk, static_cast<std::size_t>(got));
  }

  int socket_;
  std::string buffer_;
};

void measure(int port, int connections, double seconds, int boardFetches) {
  std::atomic<bool> stop = false;
  std::atomic<int64_t> fetches = 0, failures = 0;
  std::vector<std::thread> pollers;
  pollers.reserve(static_cast<std::size_t>(connections));
  for (int c = 0; c < connections; ++c) {
    pollers.emplace_back([&] {
      try {
        Connection connection(port);
        while (!stop) {
          if (connection.post(protocol::fetchChat, "systemCall=1&channelCall=1").size() < 1000) ++failures;
          ++fetches;
        }
      } catch (const std::exception&) {
        ++failures;
      }
    });
  }
  const auto start = Clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const int64_t counted = fetches;
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();

  // The boards are timed while the chat polling goes on.
  Connection connection(port);
  std::vector<double> times;
  std::mt19937 random(3);
  for (int i = 0; i < boardFetches; ++i) {
    const auto began = Clock::now();
    const std::string reply =
        connection.post(protocol::fetchBoard, fmt::format("systemCall=1&leaderCall={}", 1 + random() % 25));
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - began).count());
    if (reply.find("namex99=") == std::string::npos) ++failures;
  }
  stop = true;
  for (std::thread& poller : pollers) poller.join();
  std::sort(times.begin(), times.end());
  fmt::print("chat fetches: {:.0f} a second over {} connections ({} in {:.1f} s)\n", counted / elapsed, connections,
             counted, elapsed);
  fmt::print("top-100 fetch under that load: p50 {:.2f} ms, p99 {:.2f} ms, max {:.2f} ms ({} fetches)\n",
             times[times.size() / 2], times[times.size() * 99 / 100], times.back(), times.size());
  fmt::print("failures: {}\n", failures.load());
}

// A transfer's record under that number and password.
std::string recordOf(int64_t account, std::string_view password) {
  Form record;
  for (const std::string& field : protocol::accountFields()) {
    std::string value = "1";
    if (field == "accountx") value = std::to_string(account);
    if (field == "passx") value = password;
    if (field == "namex") value = "Bench";
    record.emplace_back(field, value);
  }
  return encodeForm(record);
}

std::string restoreOf(int64_t account, std::string_view password) {
  return encodeForm(
      {{"systemCall", "checkLogin"}, {"accountx", std::to_string(account)}, {"passx", std::string(password)}});
}

// Milliseconds at the median and at the worst, and how many of the times were answered with that status, and with
// which others.
std::string summary(std::vector<std::pair<double, int>> times, int status) {
  if (times.empty()) return "none";
  std::sort(times.begin(), times.end());
  const auto right = std::ranges::count_if(times, [&](const auto& time) { return time.second == status; });
  std::map<int, int> others;
  for (const auto& time : times) {
    if (time.second != status) ++others[time.second];
  }
  std::string text = fmt::format("p50 {:.0f} ms, max {:.0f} ms, {} of {} answered {}", times[times.size() / 2].first,
                                 times.back().first, right, times.size(), status);
  for (const auto& [other, count] : others) text += fmt::format(", {} {}", count, other);
  return text;
}

// Others fill one number with copies, and then many addresses guess at it and transfer under new numbers, while an
// unrelated player restores and transfers now and then, each time from an address of its own.
void flood(int port, int addresses, double seconds) {
  constexpr int64_t crowded = 700000001, player = 700000002;
  for (int copy = 0; copy < 40; ++copy)
    Connection(port, loopback(1, 1 + copy))
        .ask(protocol::registerAccount, recordOf(crowded, fmt::format("filler {}", copy)));
  Connection(port, loopback(2, 1)).ask(protocol::registerAccount, recordOf(player, "the player's own"));
  const auto owner =
      Connection(port, loopback(2, 2)).ask(protocol::registerAccount, recordOf(crowded, "the owner's new one"));
  fmt::print("the owner's new password on a number of 40 copies: status {}\n", owner.first);

  std::atomic<bool> stop = false;
  std::atomic<int64_t> sent = 0;
  std::vector<std::thread> flooders;
  flooders.reserve(static_cast<std::size_t>(addresses));
  for (int a = 0; a < addresses; ++a) {
    flooders.emplace_back([&, a] {
      try {
        Connection connection(port, loopback(10 + a / 250, 1 + a % 250));
        for (int i = 0; !stop; ++i) {
          const bool guess = i % 2 == 0;
          connection.ask(guess ? protocol::logIn : protocol::registerAccount,
                         guess ? restoreOf(crowded, fmt::format("guess {} {}", a, i))
                               : recordOf(800000000 + a * 1000 + i, "flood"));
          ++sent;
        }
      } catch (const std::exception&) {
      }
    });
  }
  std::vector<std::pair<double, int>> restores, transfers, firsts;
  const auto start = Clock::now();
  for (int turn = 0; std::chrono::duration<double>(Clock::now() - start).count() < seconds; ++turn) {
    const auto time = [&](std::string_view path, const std::string& body, auto& into) {
      Connection connection(port, loopback(3 + turn / 250, 1 + turn % 250));
      const auto began = Clock::now();
      const int status = connection.ask(path, body).first;
      into.emplace_back(std::chrono::duration<double, std::milli>(Clock::now() - began).count(), status);
    };
    time(protocol::logIn, restoreOf(player, "the player's own"), restores);
    time(protocol::registerAccount, recordOf(player, "the player's own"), transfers);
    time(protocol::registerAccount, recordOf(player + 1 + turn, "a first one"), firsts);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  stop = true;
  for (std::thread& flooder : flooders) flooder.join();
  fmt::print("{} addresses sent {} guesses and transfers in {:.0f} s\n", addresses, sent.load(), seconds);
  fmt::print("meanwhile a player's restore: {}\n", summary(restores, 200));
  fmt::print("meanwhile a player's transfer: {}\n", summary(transfers, 200));
  fmt::print("meanwhile a player's first transfer, which hashes: {}\n", summary(firsts, 200));
}

// A socket from that address of the loopback network to the server, connecting without waiting.
int connectFrom(int port, uint32_t from) {
  const int connection = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (connection < 0) throw std::runtime_error("socket");
  const int on = 1;
  setsockopt(connection, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &on, sizeof on);  // ports are chosen by connect
  sockaddr_in source{.sin_family = AF_INET, .sin_port = 0, .sin_addr = {htonl(from)}};
  if (bind(connection, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0) throw std::runtime_error("bind");
  sockaddr_in address{
      .sin_family = AF_INET, .sin_port = htons(static_cast<uint16_t>(port)), .sin_addr = {htonl(INADDR_LOOPBACK)}};
  if (connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 && errno != EINPROGRESS)
    throw std::runtime_error("connect");
  return connection;
}

// The milliseconds that a chat fetch on a new connection took to be answered, or none if it failed or took longer
// than the limit.
std::optional<double> timedFetch(int port, uint32_t from, double limit) {
  const auto began = Clock::now();
  const int connection = connectFrom(port, from);
  const std::string request = fmt::format(
      "POST {} HTTP/1.1\r\nHost: bench\r\nConnection: close\r\nContent-Type: application/x-www-form-urlencoded\r\n"
      "Content-Length: 26\r\n\r\nsystemCall=1&channelCall=1",
      protocol::fetchChat);
  std::size_t written = 0;
  std::string reply;
  bool answered = false;
  for (;;) {
    const double left = limit - std::chrono::duration<double>(Clock::now() - began).count();
    if (left <= 0) break;
    pollfd waiting{connection, static_cast<short>(written < request.size() ? POLLOUT : POLLIN), 0};
    if (poll(&waiting, 1, static_cast<int>(left * 1000) + 1) <= 0) continue;
    if (written < request.size()) {
      const ssize_t sent = send(connection, request.data() + written, request.size() - written, MSG_NOSIGNAL);
      if (sent <= 0) break;
      written += static_cast<std::size_t>(sent);
      continue;
    }
    char chunk[65536];
    const ssize_t got = read(connection, chunk, sizeof chunk);
    if (got <= 0) {
      answered = reply.starts_with("HTTP/1.1 200") && reply.find("namex1=") != std::string::npos;
      break;
    }
    reply.append(chunk, static_cast<std::size_t>(got));
  }
  close(connection);
  if (!answered) return std::nullopt;
  return std::chrono::duration<double, std::milli>(Clock::now() - began).count();
}

// Connections from many addresses that send a request's head a byte a second, never finishing it, and connect again
// when they are dropped.
class Tricklers {
public:
  Tricklers(int port, int connections, int addresses)
      : port_(port),
        addresses_(addresses),
        events_(epoll_create1(EPOLL_CLOEXEC)),
        tricklers_(static_cast<std::size_t>(connections)) {
    for (std::size_t which = 0; which < tricklers_.size(); ++which) open(which);
  }
  Tricklers(const Tricklers&) = delete;
  Tricklers& operator=(const Tricklers&) = delete;
  ~Tricklers() {
    for (const Trickler& trickler : tricklers_) close(trickler.socket);
    close(events_);
  }

  void run(const std::atomic<bool>& stop) {
    auto nextByte = Clock::now();
    while (!stop) {
      epoll_event ready[256];
      const int count = epoll_wait(events_, ready, 256, 50);
      for (int i = 0; i < count; ++i) {
        close(tricklers_[ready[i].data.u64].socket);
        open(ready[i].data.u64);
        ++reconnects_;
      }
      if (Clock::now() < nextByte) continue;
      nextByte += std::chrono::seconds(1);
      for (Trickler& trickler : tricklers_) {
        const char byte = trickler.sent < head_.size() ? head_[trickler.sent] : 'a';
        if (send(trickler.socket, &byte, 1, MSG_NOSIGNAL) == 1) ++trickler.sent;
      }
    }
  }

  int64_t reconnects() const { return reconnects_; }

private:
  struct Trickler {
    int socket = -1;
    std::size_t sent = 0;
  };

  void open(std::size_t which) {
    Trickler& trickler = tricklers_[which];
    trickler.socket = connectFrom(port_, loopback(0, 2 + static_cast<int>(which) % addresses_));
    trickler.sent = 0;
    epoll_event wanted{.events = EPOLLIN | EPOLLRDHUP, .data = {.u64 = which}};
    epoll_ctl(events_, EPOLL_CTL_ADD, trickler.socket, &wanted);
  }

  const std::string head_ = "POST /data/getchat1.php HTTP/1.1\r\nHost: bench\r\nX-Slow: ";
  int port_, addresses_, events_;
  std::vector<Trickler> tricklers_;
  int64_t reconnects_ = 0;
};

// While the tricklers fill what they can, a player's chat fetch on a new connection of its own is timed, ten times
// a second.
void trickle(int port, int connections, int addresses, double seconds) {
  Tricklers tricklers(port, connections, addresses);
  std::atomic<bool> stop = false;
  std::thread trickling([&] { tricklers.run(stop); });
  std::this_thread::sleep_for(std::chrono::seconds(3));
  std::vector<double> times;
  int asked = 0;
  const auto start = Clock::now();
  while (std::chrono::duration<double>(Clock::now() - start).count() < seconds) {
    if (const auto time = timedFetch(port, loopback(1, 1 + asked % 250), 5)) times.push_back(*time);
    ++asked;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  stop = true;
  trickling.join();
  std::sort(times.begin(), times.end());
  fmt::print("{} connections trickling from {} addresses, connecting again {} times in {:.0f} s\n", connections,
             addresses, tricklers.reconnects(), seconds + 3);
  if (times.empty()) {
    fmt::print("meanwhile no chat fetch of {} was answered within 5 s\n", asked);
    return;
  }
  const auto slow = std::ranges::count_if(times, [](double time) { return time > 2000; });
  fmt::print(
      "meanwhile a chat fetch on a new connection: p50 {:.0f} ms, p90 {:.0f} ms, max {:.0f} ms; {} of {} over "
      "2 s, {} of {} unanswered within 5 s\n",
      times[times.size() / 2], times[times.size() * 9 / 10], times.back(), slow, asked,
      asked - static_cast<int>(times.size()), asked);
}

// Connections from many addresses write chat fetches, one after another without waiting, and never read a reply;
// the server's memory is followed meanwhile, and after they are gone.
void pipeline(int port, int connections, int addresses, double seconds, int server) {
  const std::string request = fmt::format(
      "POST {} HTTP/1.1\r\nHost: bench\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: "
      "26\r\n\r\nsystemCall=1&channelCall=1",
      protocol::fetchChat);
  const std::string burst = [&] {
    std::string many;
    for (int i = 0; i < 64; ++i) many += request;
    return many;
  }();
  const int64_t before = memoryOf(server);
  std::vector<int> sockets;
  sockets.reserve(static_cast<std::size_t>(connections));
  for (int c = 0; c < connections; ++c) sockets.push_back(connectFrom(port, loopback(0, 2 + c % addresses)));
  int64_t written = 0, most = before, mostPages = socketPages();
  const auto start = Clock::now();
  while (std::chrono::duration<double>(Clock::now() - start).count() < seconds) {
    for (const int connection : sockets) {
      for (;;) {
        const ssize_t sent = send(connection, burst.data(), burst.size(), MSG_NOSIGNAL);
        if (sent <= 0) break;
        written += sent;
      }
    }
    most = std::max(most, memoryOf(server));
    mostPages = std::max(mostPages, socketPages());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  int64_t unread = 0;
  int open = 0;
  for (const int connection : sockets) {
    int waiting = 0;
    if (ioctl(connection, FIONREAD, &waiting) == 0) unread += waiting;
    char byte = 0;
    if (recv(connection, &byte, 1, MSG_PEEK | MSG_DONTWAIT) != 0) ++open;
  }
  const int64_t held = memoryOf(server);
  for (const int connection : sockets) close(connection);
  fmt::print(
      "{} connections from {} addresses pipelined {:.0f} MB of chat fetches ({} requests) in {:.0f} s, and read "
      "none; {:.0f} MB of replies wait unread in their buffers; {} still open at the end\n",
      connections, addresses, written / 1e6, written / static_cast<int64_t>(request.size()), seconds, unread / 1e6,
      open);
  fmt::print("the system's socket buffers: {:.0f} MB at most, both ends\n", mostPages * 4096 / 1e6);
  fmt::print("server memory: {:.0f} MB before, {:.0f} MB at most, {:.0f} MB at the end", before / 1e3, most / 1e3,
             held / 1e3);
  for (const int wait : {2, 10}) {
    std::this_thread::sleep_for(std::chrono::seconds(wait == 2 ? 2 : 8));
    fmt::print(", {:.0f} MB {} s after they closed", memoryOf(server) / 1e3, wait);
  }
  fmt::print("\n");
}

constexpr int64_t crowdedNumber = 700000001;

// Fills the folder with copies under one number, each under a password of its own, their hashes worked out as the
// server works them out: first a player's, then the others', and then the player transfers again under the same
// password.
void crowd(const std::string& folder, int copies) {
  services::Services made(std::filesystem::path(folder) / "services.sqlite", {});
  made.answer(protocol::registerAccount, recordOf(crowdedNumber, "the player's own"), "the player");
  std::atomic<int> next = 0;
  std::vector<std::thread> makers;
  makers.reserve(4);
  for (int t = 0; t < 4; ++t) {
    makers.emplace_back([&] {
      for (int copy = next++; copy < copies; copy = next++) {
        made.answer(protocol::registerAccount, recordOf(crowdedNumber, fmt::format("filler {}", copy)),
                    fmt::format("filler {}", copy));
      }
    });
  }
  for (std::thread& maker : makers) maker.join();
  made.answer(protocol::registerAccount, recordOf(crowdedNumber, "the player's own"), "the player");
  fmt::print("{} copies under {}, the oldest a player's, {} hashes worked out\n", copies + 1, crowdedNumber,
             made.hashings());
}

// Seconds of CPU that the process has used.
double cpuOf(int pid) {
  std::ifstream stat(fmt::format("/proc/{}/stat", pid));
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; fields >> field && i <= 15; ++i) {
    if (i >= 14) ticks += std::stod(field);  // utime, stime
  }
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double msSince(Clock::time_point began) {
  return std::chrono::duration<double, std::milli>(Clock::now() - began).count();
}

// On the crowded number, with the server started without the key its copies were tagged with.
void crowded(int port, int pid) {
  const auto timed = [&](const std::string& what, uint32_t from, std::string_view path, const std::string& body) {
    const double cpu = cpuOf(pid);
    const auto began = Clock::now();
    const auto [status, reply] = Connection(port, from).ask(path, body);
    fmt::print("{}: status {} {}, {:.0f} ms, {:.2f} s of the server's CPU\n", what, status, reply.substr(0, 14),
               msSince(began), cpuOf(pid) - cpu);
  };
  timed("a wrong restore", loopback(1, 1), protocol::logIn, restoreOf(crowdedNumber, "a wrong one"));
  timed("the newest copy's restore", loopback(1, 2), protocol::logIn,
        restoreOf(crowdedNumber, "filler 199"));  // whichever the newest is, it is among the few checked
  timed("the player's restore, of the oldest copy", loopback(1, 5), protocol::logIn,
        restoreOf(crowdedNumber, "the player's own"));
  timed("a transfer under a new password", loopback(1, 3), protocol::registerAccount,
        recordOf(crowdedNumber, "a new one"));
  timed("its restore", loopback(1, 4), protocol::logIn, restoreOf(crowdedNumber, "a new one"));

  // Thirty wrong restores at once, from addresses of their own, while for four seconds players elsewhere transfer and
  // restore.
  Connection(port, loopback(2, 1)).ask(protocol::registerAccount, recordOf(crowdedNumber + 1, "the player's own"));
  const double cpu = cpuOf(pid);
  const auto began = Clock::now();
  std::vector<std::pair<double, int>> wrongs(30), players;
  std::vector<std::thread> guessers;
  guessers.reserve(30);
  for (int g = 0; g < 30; ++g) {
    guessers.emplace_back([&, g] {
      const auto start = Clock::now();
      const int status =
          Connection(port, loopback(3, 1 + g)).ask(protocol::logIn, restoreOf(crowdedNumber, "guess")).first;
      wrongs[static_cast<std::size_t>(g)] = {msSince(start), status};
    });
  }
  std::vector<std::pair<double, int>> transfers;
  for (int turn = 0; turn < 20; ++turn) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    auto start = Clock::now();
    const int transferred = Connection(port, loopback(4, 1 + turn))
                                .ask(protocol::registerAccount, recordOf(crowdedNumber + 2 + turn, "x"))
                                .first;
    transfers.emplace_back(msSince(start), transferred);
    start = Clock::now();
    const int status = Connection(port, loopback(5, 1 + turn))
                           .ask(protocol::logIn, restoreOf(crowdedNumber + 1, "the player's own"))
                           .first;
    players.emplace_back(msSince(start), status);
  }
  for (std::thread& guesser : guessers) guesser.join();
  fmt::print("30 wrong restores at once: {}\n", summary(wrongs, 200));
  fmt::print("meanwhile, every 0.2 s, a first transfer elsewhere: {}\n", summary(transfers, 200));
  fmt::print("meanwhile a player's restore elsewhere: {}\n", summary(players, 200));
  fmt::print("all of it in {:.0f} ms, {:.2f} s of the server's CPU\n", msSince(began), cpuOf(pid) - cpu);
}

// Failed restores on as many numbers as the addresses are let try, from thousands of addresses, while the owner of
// another number restores now and then.
void spread(int port, int addresses, int each) {
  constexpr int64_t owner = 710000001;
  Connection(port, loopback(2, 1)).ask(protocol::registerAccount, recordOf(owner, "the owner's"));
  std::atomic<int> next = 0;
  std::atomic<int64_t> refused = 0, failedRestores = 0;
  std::atomic<bool> stop = false;
  std::vector<std::pair<double, int>> during, after;
  std::thread restoring([&] {
    for (int turn = 0; !stop; ++turn) {
      const auto began = Clock::now();
      const int status =
          Connection(port, loopback(250, 1 + turn % 250)).ask(protocol::logIn, restoreOf(owner, "the owner's")).first;
      during.emplace_back(msSince(began), status);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  const auto began = Clock::now();
  std::vector<std::thread> guessers;
  guessers.reserve(48);
  for (int t = 0; t < 48; ++t) {
    guessers.emplace_back([&] {
      for (int a = next++; a < addresses; a = next++) {
        Connection connection(port, loopback(10 + a / 250, 1 + a % 250));
        for (int i = 0; i < each; ++i) {
          const auto [status, reply] =
              connection.ask(protocol::logIn, restoreOf(720000000 + int64_t{a} * each + i, "guess"));
          if (status == 200) ++failedRestores;
          if (status == 429) ++refused;
        }
      }
    });
  }
  for (std::thread& guesser : guessers) guesser.join();
  const double seconds = msSince(began) / 1000;
  stop = true;
  restoring.join();
  for (int turn = 0; turn < 50; ++turn) {
    const auto start = Clock::now();
    const int status =
        Connection(port, loopback(251, 1 + turn)).ask(protocol::logIn, restoreOf(owner, "the owner's")).first;
    after.emplace_back(msSince(start), status);
  }
  fmt::print("{} addresses failed {} restores on as many numbers in {:.0f} s ({} held back)\n", addresses,
             failedRestores.load(), seconds, refused.load());
  fmt::print("meanwhile the owner's restore: {}\n", summary(during, 200));
  fmt::print("then the owner's restore: {}\n", summary(after, 200));
}

// One address guesses at a number every half second, while its owner, from another address, restores every three.
void oneGuesser(int port, double seconds) {
  constexpr int64_t owner = 730000001;
  Connection(port, loopback(2, 2)).ask(protocol::registerAccount, recordOf(owner, "the owner's"));
  std::atomic<bool> stop = false;
  std::map<int, int> guesses;
  std::thread guessing([&] {
    Connection connection(port, loopback(60, 1));
    for (int i = 0; !stop; ++i) {
      ++guesses[connection.ask(protocol::logIn, restoreOf(owner, fmt::format("guess {}", i))).first];
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
  });
  std::map<int, int> owners;
  const auto began = Clock::now();
  for (int turn = 0; msSince(began) < seconds * 1000; ++turn) {
    ++owners
        [Connection(port, loopback(61, 1 + turn % 250)).ask(protocol::logIn, restoreOf(owner, "the owner's")).first];
    std::this_thread::sleep_for(std::chrono::milliseconds(2900));
  }
  stop = true;
  guessing.join();
  const auto shown = [](const std::map<int, int>& statuses) {
    std::string text;
    for (const auto& [status, count] : statuses)
      text += fmt::format("{}{} x{}", text.empty() ? "" : ", ", status, count);
    return text;
  };
  fmt::print("one address guessing every 0.5 s for {:.0f} s: {}\n", seconds, shown(guesses));
  fmt::print("meanwhile the owner's right password, from another address: {}\n", shown(owners));
}

in6_addr ipv6(const std::string& text) {
  in6_addr address{};
  if (inet_pton(AF_INET6, text.c_str(), &address) != 1) throw std::runtime_error("not an IPv6 address: " + text);
  return address;
}

// The IPv6 addresses that `lineGuessers` guesses from: /64s of one /56, or each of a /56 of its own.
std::string guesserAddress(int which, bool apart) {
  return apart ? fmt::format("2001:db8:57:{:x}00::1", which) : fmt::format("2001:db8:56:{:x}::1", which);
}

// IPv6 /64s guess at a number as fast as they can, each from an address of its own, while its owner, from another
// /56, restores once a second. The addresses must be this machine's (scripts/bench-accounts adds them to a network of
// its own), and the server must listen on ::1.
void lineGuessers(int port, int networks, bool apart, double seconds) {
  constexpr int64_t owner = 740000001;
  const in6_addr ownersAddress = ipv6("2001:db8:99::1");
  Connection(port, ownersAddress).ask(protocol::registerAccount, recordOf(owner, "the owner's"));
  std::atomic<bool> stop = false;
  std::atomic<int> checked = 0, heldBack = 0, other = 0;
  std::vector<std::thread> guessers;
  guessers.reserve(static_cast<std::size_t>(networks));
  for (int n = 0; n < networks; ++n) {
    guessers.emplace_back([&, n] {
      Connection connection(port, ipv6(guesserAddress(n, apart)));
      for (int i = 0; !stop; ++i) {
        const auto [status, reply] =
            connection.ask(protocol::logIn, restoreOf(owner, fmt::format("guess {} {}", n, i)));
        if (status == 200 && reply == "systemResult=3") {
          ++checked;
        } else if (status == 429) {
          ++heldBack;
        } else {
          ++other;
        }
      }
    });
  }
  std::map<std::string, int> owners;
  std::vector<std::pair<double, int>> times;
  const auto began = Clock::now();
  for (int turn = 1; msSince(began) < seconds * 1000; ++turn) {
    const auto start = Clock::now();
    const auto [status, reply] = Connection(port, ownersAddress).ask(protocol::logIn, restoreOf(owner, "the owner's"));
    times.emplace_back(msSince(start), status);
    ++owners[status == 200 && reply.starts_with("systemResult=2&") ? "let in" : fmt::format("{}", status)];
    std::this_thread::sleep_until(began + std::chrono::seconds(turn));
  }
  stop = true;
  for (std::thread& guesser : guessers) guesser.join();
  std::string shown;
  for (const auto& [what, count] : owners) shown += fmt::format("{}{} x{}", shown.empty() ? "" : ", ", what, count);
  fmt::print("{} IPv6 /64s{} guessing for {:.0f} s: {} checked, {} held back (429), {} other\n", networks,
             apart ? ", each of a /56 of its own," : " of one /56", seconds, checked.load(), heldBack.load(),
             other.load());
  fmt::print("meanwhile the owner, restoring once a second from another /56: {} ({})\n", shown, summary(times, 200));
}

}  // namespace
}  // namespace solvane::bench

// NOLINTNEXTLINE(bugprone-exception-escape): what escapes ends the run with its message
int main(int argc, char** argv) {
  CLI::App app("Fills a server's data folder, or measures the server.", "solvane-bench-services");
  std::string folder;
  int players = 100000, port = 0, connections = 32, boards = 2000;
  double seconds = 5;
  int tricklers = 0, pipeliners = 0, addresses = 20, server = 0;
  int flooders = 0, copies = 0, pid = 0, spreadAddresses = 0, spreadEach = 20;
  bool guesser = false, apart = false;
  int lines = 0;
  app.add_option("--fill", folder, "Fill this data folder, before the server starts");
  app.add_option("--players", players, "How many players to store");
  app.add_option("--port", port, "Measure the server on this port of 127.0.0.1");
  app.add_option("--connections", connections, "Connections that poll the chat");
  app.add_option("--seconds", seconds, "How long to poll");
  app.add_option("--boards", boards, "How many boards to fetch");
  app.add_option("--flood", flooders, "Then flood the account paths from this many addresses, for as many seconds");
  app.add_option("--trickle", tricklers, "Time chat fetches while this many connections trickle in");
  app.add_option("--pipeline", pipeliners, "Follow the server's memory while this many connections pipeline");
  app.add_option("--addresses", addresses, "... from this many addresses of the loopback network (default: 20)");
  app.add_option("--server-pid", server, "The server's process, for its memory");
  app.add_option("--crowd", copies, "With --fill: only put this many copies under one number");
  app.add_option("--crowded", pid, "Measure restores and transfers on the crowded number; the server's pid");
  app.add_option("--spread", spreadAddresses, "Fail restores on different numbers from this many addresses");
  app.add_option("--each", spreadEach, "... this many each");
  app.add_flag("--one-guesser", guesser, "Time an owner's restores while one address guesses, for --seconds");
  app.add_option("--line-guessers", lines,
                 "Time an owner's restores while this many IPv6 /64s of one /56 guess, for --seconds; the server "
                 "listens on ::1");
  app.add_flag("--apart", apart, "With --line-guessers: each /64 of a /56 of its own");
  CLI11_PARSE(app, argc, argv);
  try {
    if (!folder.empty() && copies > 0) solvane::bench::crowd(folder, copies);
    if (!folder.empty() && copies == 0) solvane::bench::fill(folder, players);
    if (port && pid) solvane::bench::crowded(port, pid);
    if (port && spreadAddresses) solvane::bench::spread(port, spreadAddresses, spreadEach);
    if (port && guesser) solvane::bench::oneGuesser(port, seconds);
    if (port && lines > 0) solvane::bench::lineGuessers(port, lines, apart, seconds);
    if (port && boards > 0 && !pid && !spreadAddresses && !guesser && lines == 0)
      solvane::bench::measure(port, connections, seconds, boards);
    if (port && flooders > 0) solvane::bench::flood(port, flooders, seconds);
    if (port && tricklers > 0) solvane::bench::trickle(port, tricklers, addresses, seconds);
    if (port && pipeliners > 0) solvane::bench::pipeline(port, pipeliners, addresses, seconds, server);
  } catch (const std::exception& error) {
    fmt::print(stderr, "solvane-bench-services: {}\n", error.what());
    return 1;
  }
}
