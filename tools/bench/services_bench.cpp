// solvane-bench-services: fills a server's data folder with players, then measures a running server: chat fetches
// a second, and how long a board's top hundred takes to come back. Run by scripts/bench-services.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <thread>

#include <CLI/CLI.hpp>
#include <arpa/inet.h>
#include <fmt/core.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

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

// One kept-alive connection, speaking just enough HTTP/1.1.
class Connection {
public:
  explicit Connection(int port) : socket_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{
        .sin_family = AF_INET, .sin_port = htons(static_cast<uint16_t>(port)), .sin_addr = {htonl(INADDR_LOOPBACK)}};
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
    const std::string request = fmt::format(
        "POST {} HTTP/1.1\r\nHost: bench\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: "
        "{}\r\n\r\n{}",
        path, body.size(), body);
    if (write(socket_, request.data(), request.size()) != static_cast<ssize_t>(request.size()))
      throw std::runtime_error("write");
    std::size_t end = 0;
    while ((end = buffer_.find("\r\n\r\n")) == std::string::npos) more();
    const std::string head = buffer_.substr(0, end);
    if (!head.starts_with("HTTP/1.1 200")) throw std::runtime_error("status: " + head.substr(0, 20));
    const auto at = head.find("Content-Length: ");
    const std::size_t length = std::stoul(head.substr(at + 16));
    while (buffer_.size() < end + 4 + length) more();
    std::string reply = buffer_.substr(end + 4, length);
    buffer_.erase(0, end + 4 + length);
    return reply;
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

}  // namespace
}  // namespace solvane::bench

// NOLINTNEXTLINE(bugprone-exception-escape): what escapes ends the run with its message
int main(int argc, char** argv) {
  CLI::App app("Fills a server's data folder, or measures the server.", "solvane-bench-services");
  std::string folder;
  int players = 100000, port = 0, connections = 32, boards = 2000;
  double seconds = 5;
  app.add_option("--fill", folder, "Fill this data folder, before the server starts");
  app.add_option("--players", players, "How many players to store");
  app.add_option("--port", port, "Measure the server on this port of 127.0.0.1");
  app.add_option("--connections", connections, "Connections that poll the chat");
  app.add_option("--seconds", seconds, "How long to poll");
  app.add_option("--boards", boards, "How many boards to fetch");
  CLI11_PARSE(app, argc, argv);
  try {
    if (!folder.empty()) solvane::bench::fill(folder, players);
    if (port) solvane::bench::measure(port, connections, seconds, boards);
  } catch (const std::exception& error) {
    fmt::print(stderr, "solvane-bench-services: {}\n", error.what());
    return 1;
  }
}
