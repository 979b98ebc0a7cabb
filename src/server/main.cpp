// solvane-server: the leaderboards, the chat and the accounts over HTTP(S), for a community of players.
#include <atomic>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>
#include <fmt/core.h>
#include <malloc.h>
#include <microhttpd.h>
#include <netdb.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include "server/connections.h"
#include "server/network.h"
#include "server/workers.h"
#include "services/private_files.h"
#include "services/protocol.h"
#include "services/services.h"
#include "settings.h"

namespace solvane::server {
namespace {

constexpr std::size_t longestBody = 64 << 10;  // an account record is about 8 KiB
constexpr unsigned idleSeconds = 15;

// The account paths run on workers of their own, off the threads that serve the rest. Most of their requests are
// quick, as a copy is found by its tag; those that work out a password hash, which takes a while, wait in a short
// line for two hashing threads of their own, so that never more of the workers wait there than leaves some free.
constexpr int accountThreads = 16, hashingThreads = 2;
constexpr std::size_t accountsWaiting = 1024, hashesWaiting = 8, waitingForOne = 4, hashesWaitingForOne = 2;
static_assert(hashingThreads + hashesWaiting < accountThreads);

// The bodies of requests that are under way, and replies on their way out, hold this much at most each, however many
// clients send slowly or read slowly; past it, a request gets a 503, unless a reply from a network whose replies hold
// more makes room for it.
constexpr std::size_t mostArriving = 64 << 20, mostUnsent = 64 << 20;

// A reply must go out at this many bytes a second on average, once its first seconds are over, or its connection is
// dropped: time enough for a slow mobile line, and the game itself gives up on a reply after 30 seconds, by when the
// longest that the server sends (about 160 KB) would need 5 KB a second.
constexpr double leastRate = 4000, sendingSeconds = 5;

struct Exchange {
  std::string body;
  bool tooLong = false;
  bool crowded = false;  // no room for its body
  bool sent = false;     // to the workers
  std::optional<services::Answer> answer;
};

struct Server {
  services::Services& services;
  Workers& accounts;
  Connections& connections;
  std::atomic<std::size_t> arriving = 0;
};

bool isAccountPath(std::string_view path) {
  return path == protocol::registerAccount || path == protocol::logIn || path == protocol::redeemCode;
}

bool isKnownPath(std::string_view path) {
  return isAccountPath(path) || path == protocol::submitScores || path == protocol::fetchBoard ||
         path == protocol::fetchChat || path == protocol::postChat;
}

// Who asked, for throttling and for taking turns.
std::string clientOf(MHD_Connection* connection) {
  const auto* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
  return networkOf(info ? info->client_addr : nullptr);
}

Connections::Connection* tableEntryOf(MHD_Connection* connection) {
  const auto* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
  return info ? static_cast<Connections::Connection*>(info->socket_context) : nullptr;
}

MHD_Result queue(MHD_Connection* connection, int status, const std::string& body) {
  MHD_Response* response =
      MHD_create_response_from_buffer(body.size(), const_cast<char*>(body.data()), MHD_RESPMEM_MUST_COPY);
  MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, "application/x-www-form-urlencoded");
  const MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(status), response);
  MHD_destroy_response(response);
  return queued;
}

// Sends the reply, counting what it holds until it has gone, and timing it; a 503 if there is no room for it.
MHD_Result send(Server& server, MHD_Connection* connection, int status, const std::string& body) {
  if (!server.connections.sending(tableEntryOf(connection), body.size()))
    return queue(connection, MHD_HTTP_SERVICE_UNAVAILABLE, "");
  return queue(connection, status, body);
}

MHD_Result reply(Server& server, MHD_Connection* connection, const services::Answer& answer) {
  return send(server, connection, answer.status, answer.body);
}

MHD_Result serve(void* context, MHD_Connection* connection, const char* url, const char* method,
                 const char* /*version*/, const char* data, std::size_t* size, void** state) {
  Server& server = *static_cast<Server*>(context);
  auto* exchange = static_cast<Exchange*>(*state);
  if (!exchange) {
    if (std::string_view(method) != MHD_HTTP_METHOD_POST)
      return send(server, connection, MHD_HTTP_METHOD_NOT_ALLOWED, "");
    if (!isKnownPath(url)) return send(server, connection, MHD_HTTP_NOT_FOUND, "");
    const char* length = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
    if (length && std::strtoull(length, nullptr, 10) > longestBody)
      return send(server, connection, MHD_HTTP_CONTENT_TOO_LARGE, "");
    *state = new Exchange;
    return MHD_YES;
  }
  if (*size > 0) {
    if (exchange->body.size() + *size > longestBody) {
      exchange->tooLong = true;
    } else if (server.arriving.fetch_add(*size) + *size > mostArriving) {
      server.arriving -= *size;
      exchange->crowded = true;
    } else {
      exchange->body.append(data, *size);
    }
    *size = 0;
    return MHD_YES;
  }
  // Its request has arrived: a reply made at once is timed from when it is sent, and one made by the workers from now.
  if (exchange->tooLong) return send(server, connection, MHD_HTTP_CONTENT_TOO_LARGE, "");
  if (exchange->crowded) return send(server, connection, MHD_HTTP_SERVICE_UNAVAILABLE, "");
  if (exchange->answer) return reply(server, connection, *exchange->answer);
  const std::string path = url;
  if (!isAccountPath(path)) {
    if (!server.connections.mayReply(tableEntryOf(connection)))
      return send(server, connection, MHD_HTTP_SERVICE_UNAVAILABLE, "");
    return reply(server, connection, server.services.answer(path, exchange->body, clientOf(connection)));
  }
  if (exchange->sent) return MHD_YES;
  exchange->sent = true;
  server.connections.arrived(tableEntryOf(connection));
  // Suspended first, so that a quick job's resume never comes before it.
  MHD_suspend_connection(connection);
  const std::string client = clientOf(connection);
  if (!server.accounts.add(client, [&server, connection, exchange, path, client] {
        exchange->answer = server.services.answer(path, exchange->body, client);
        MHD_resume_connection(connection);
      })) {
    exchange->answer = services::Answer{MHD_HTTP_SERVICE_UNAVAILABLE, ""};
    MHD_resume_connection(connection);
  }
  return MHD_YES;
}

void forget(void* context, MHD_Connection* connection, void** state, MHD_RequestTerminationCode /*why*/) {
  Server& server = *static_cast<Server*>(context);
  auto* exchange = static_cast<Exchange*>(*state);
  if (exchange) server.arriving -= exchange->body.size();
  delete exchange;
  *state = nullptr;
  server.connections.answered(tableEntryOf(connection));
}

void noteConnection(void* context, MHD_Connection* connection, void** socketState,
                    MHD_ConnectionNotificationCode what) {
  Connections& connections = *static_cast<Connections*>(context);
  if (what == MHD_CONNECTION_NOTIFY_STARTED) {
    const auto* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    if (!info) return;
    // What the system holds for a connection is bounded too, each way: requests that a client sends one after
    // another wait there, unread, while their replies are not read.
    const int buffer = 64 << 10;
    setsockopt(info->connect_fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    setsockopt(info->connect_fd, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
    *socketState = connections.opened(info->connect_fd, clientOf(connection));
  } else {
    connections.closed(static_cast<Connections::Connection*>(*socketState));
    *socketState = nullptr;
  }
}

std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

struct Address {
  sockaddr_storage where{};
  std::string shown;
};

Address parseAddress(const std::string& listen) {
  const auto colon = listen.rfind(':');
  if (colon == std::string::npos) throw std::runtime_error("--listen wants HOST:PORT");
  std::string host = listen.substr(0, colon);
  const std::string port = listen.substr(colon + 1);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  addrinfo hints{};
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV | AI_PASSIVE;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0 || !found)
    throw std::runtime_error("--listen wants a numeric HOST:PORT, such as 127.0.0.1:8080");
  Address address;
  std::memcpy(&address.where, found->ai_addr, found->ai_addrlen);
  freeaddrinfo(found);
  address.shown = host;
  return address;
}

std::vector<int64_t> builtInCodes() {
  std::vector<int64_t> codes;
  codes.reserve(std::size(settings::promotionCodes));
  for (const std::string_view code : settings::promotionCodes) codes.push_back(std::stoll(std::string(code)));
  return codes;
}

// The folder, the database, its write-ahead files and the key of its tags are the server's alone.
std::filesystem::path databaseIn(const std::string& folder) {
  services::makePrivateFolder(folder);
  return std::filesystem::path(folder) / "services.sqlite";
}

// How many connections the table may hold: as many as wanted, or fewer if the process may not open enough files, as
// each holds two descriptors (its own and the copy that times its request), and the HTTP layer takes a quarter more
// than the table, for those that are being closed.
std::size_t connectionsAllowed(std::size_t wanted) {
  constexpr rlim_t others = 128;  // the database's, the listening socket, the polling threads'
  const auto needed = [](std::size_t count) { return static_cast<rlim_t>(2 * (count + count / 4) + others); };
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return wanted;
  if (limit.rlim_cur < needed(wanted)) {
    limit.rlim_cur = std::min(needed(wanted), limit.rlim_max);
    setrlimit(RLIMIT_NOFILE, &limit);
    getrlimit(RLIMIT_NOFILE, &limit);
  }
  if (limit.rlim_cur >= needed(wanted)) return wanted;
  const auto fits = static_cast<std::size_t>(limit.rlim_cur > others ? (limit.rlim_cur - others) * 2 / 5 : 0);
  std::fprintf(stderr, "solvane-server: %zu connections at most, as only %ju files may be open\n", fits,
               static_cast<uintmax_t>(limit.rlim_cur));
  return fits;
}

// What the HTTP layer reports, once for each kind, as a flood of failing connections would otherwise flood the log.
void logOnce(void* /*context*/, const char* format, va_list values) {
  static std::mutex lock;
  static std::set<std::string> told;
  {
    const std::lock_guard guard(lock);
    if (told.size() >= 100 || !told.insert(format).second) return;
  }
  char line[512];
  std::vsnprintf(line, sizeof line, format, values);
  std::string text = line;
  while (!text.empty() && text.back() == '\n') text.pop_back();
  std::fprintf(stderr, "solvane-server: %s (said once)\n", text.c_str());
  std::fflush(stderr);
}

services::Options serverOptions(bool newKey, Workers* hashers = nullptr) {
  services::Options options{builtInCodes(), {}, false};
  options.newKey = newKey;
  if (hashers) {
    options.hashing = [hashers](std::string_view client, const std::function<void()>& work) {
      std::promise<void> done;
      if (!hashers->add(std::string(client), [&] {
            work();
            done.set_value();
          }))
        return false;
      done.get_future().wait();
      return true;
    };
  }
  options.complain = [](const std::string& failure) {
    std::fprintf(stderr, "solvane-server: %s (said once)\n", failure.c_str());
    std::fflush(stderr);
  };
  return options;
}

int run(const std::string& listen, const std::string& folder, const std::string& certificate, const std::string& key,
        double requestSeconds, bool newKey) {
  // Signals are taken by this thread alone, with sigwait.
  sigset_t stopping;
  sigemptyset(&stopping);
  sigaddset(&stopping, SIGINT);
  sigaddset(&stopping, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopping, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  const std::size_t connections = connectionsAllowed(4000);
  if (connections < 16) throw std::runtime_error("too few files may be open; raise the limit (ulimit -n)");
  auto hashers = std::make_unique<Workers>(hashingThreads, hashesWaiting, hashesWaitingForOne);
  services::Services services(databaseIn(folder), serverOptions(newKey, hashers.get()));
  Connections table({connections, 256, requestSeconds, 5, leastRate, sendingSeconds, mostUnsent});
  auto accounts = std::make_unique<Workers>(accountThreads, accountsWaiting, waitingForOne);
  Server server{services, *accounts, table};
  const Address address = parseAddress(listen);
  const bool secure = !certificate.empty();
  const std::string certificateText = secure ? readFile(certificate) : "", keyText = secure ? readFile(key) : "";

  unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME | MHD_USE_ERROR_LOG;
  if (address.where.ss_family == AF_INET6) flags |= MHD_USE_IPv6;
  if (secure) flags |= MHD_USE_TLS;
  std::vector<MHD_OptionItem> options{
      {MHD_OPTION_EXTERNAL_LOGGER, reinterpret_cast<intptr_t>(&logOnce), nullptr},
      {MHD_OPTION_SOCK_ADDR, 0, const_cast<sockaddr_storage*>(&address.where)},
      {MHD_OPTION_THREAD_POOL_SIZE, 4, nullptr},
      {MHD_OPTION_CONNECTION_TIMEOUT, idleSeconds, nullptr},
      {MHD_OPTION_CONNECTION_LIMIT, static_cast<intptr_t>(connections + connections / 4), nullptr},
      {MHD_OPTION_CONNECTION_MEMORY_LIMIT, 16 << 10, nullptr},
      {MHD_OPTION_NOTIFY_COMPLETED, reinterpret_cast<intptr_t>(&forget), &server},
      {MHD_OPTION_NOTIFY_CONNECTION, reinterpret_cast<intptr_t>(&noteConnection), &table},
  };
  if (secure) {
    options.push_back({MHD_OPTION_HTTPS_MEM_CERT, 0, const_cast<char*>(certificateText.c_str())});
    options.push_back({MHD_OPTION_HTTPS_MEM_KEY, 0, const_cast<char*>(keyText.c_str())});
  }
  options.push_back({MHD_OPTION_END, 0, nullptr});
  MHD_Daemon* daemon =
      MHD_start_daemon(flags, 0, nullptr, nullptr, &serve, &server, MHD_OPTION_ARRAY, options.data(), MHD_OPTION_END);
  if (!daemon) throw std::runtime_error("cannot listen on " + listen);
  const auto* bound = MHD_get_daemon_info(daemon, MHD_DAEMON_INFO_BIND_PORT);
  fmt::print("solvane-server: listening on {}://{}:{}\n", secure ? "https" : "http",
             address.where.ss_family == AF_INET6 ? "[" + address.shown + "]" : address.shown, bound ? bound->port : 0);
  std::fflush(stdout);

  // What a crowd of connections held goes back to the system once most of them have gone.
  std::size_t busiest = 0;
  const timespec second{1, 0};
  while (sigtimedwait(&stopping, nullptr, &second) < 0) {
    const std::size_t open = table.open();
    busiest = std::max(busiest, open);
    if (busiest >= 64 && open <= busiest / 2) {
      malloc_trim(0);
      busiest = open;
    }
  }
  // Takes no more connections, lets the account requests under way finish and resume, and only then stops.
  const MHD_socket listener = MHD_quiesce_daemon(daemon);
  accounts.reset();
  hashers.reset();
  MHD_stop_daemon(daemon);
  if (listener != MHD_INVALID_SOCKET) close(listener);
  fmt::print("solvane-server: stopped\n");
  return 0;
}

}  // namespace
}  // namespace solvane::server

// NOLINTNEXTLINE(bugprone-exception-escape): what escapes ends the run with its message
int main(int argc, char** argv) {
  std::string listen = "127.0.0.1:8080", folder, certificate, key;
  double requestSeconds = 30;
  bool newKey = false;
  solvane::services::Code code;
  CLI::App app("solvane-server: leaderboards, chat and accounts for Solvane players.", "solvane-server");
  app.add_option("--listen", listen, "Where to take connections (default: loopback, 127.0.0.1:8080)")
      ->type_name("HOST:PORT");
  app.add_option("--data-dir", folder, "Where everything is kept")->type_name("DIR")->required();
  app.add_option("--cert", certificate, "Serve HTTPS with this certificate (PEM)")->type_name("FILE");
  app.add_option("--key", key, "... and this private key (PEM)")->type_name("FILE");
  app.add_option("--request-seconds", requestSeconds,
                 "Drop a connection whose request has not fully arrived in this time (default: 30)")
      ->type_name("SECONDS")
      ->check(CLI::Range(0.1, 3600.0));
  app.add_flag("--new-key", newKey,
               "Start with a new services.key when the one the accounts were tagged with is missing, damaged or "
               "another (a damaged one is kept aside)");
  CLI::App* adding = app.add_subcommand("add-code", "Add a promotion code, or change one, and stop");
  adding->fallthrough();  // --data-dir may come after it too
  adding->add_option("code", code.number, "Nine digits")->required()->check(CLI::Range(int64_t{0}, int64_t{999999999}));
  adding->add_option("--uses", code.uses, "How many times it can be redeemed")
      ->required()
      ->check(CLI::Range(0, INT32_MAX));
  adding->add_option("--gems", code.gems, "Gems it grants")->check(CLI::Range(0, 1000000));
  adding->add_option("--shells", code.shells, "Shells it grants")->check(CLI::Range(0, 100000000));
  adding->add_option("--tickets", code.tickets, "Five-star tickets it grants")->check(CLI::Range(0, 1000));
  adding->add_option("--tickets2", code.tickets2, "Six-star tickets it grants")->check(CLI::Range(0, 1000));
  try {
    app.parse(argc, argv);
    if (certificate.empty() != key.empty()) throw std::runtime_error("--cert and --key go together");
    if (adding->parsed()) {
      solvane::services::Services services(solvane::server::databaseIn(folder), solvane::server::serverOptions(newKey));
      if (!services.addCode(code))
        throw std::runtime_error("that code is one of the game's own, and never granted here");
      fmt::print("solvane-server: code {} can be redeemed {} times\n", code.number, code.uses);
      return 0;
    }
    return solvane::server::run(listen, folder, certificate, key, requestSeconds, newKey);
  } catch (const CLI::ParseError& error) {
    return app.exit(error) == 0 ? 0 : 2;
  } catch (const solvane::services::LostKey& error) {
    std::fprintf(stderr,
                 "solvane-server: %s. Put the key back, or start with --new-key to go on without it: each copy is "
                 "then found by checking its hash until it is next restored or transferred.\n",
                 error.what());
    return 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "solvane-server: %s\n", error.what());
    return 1;
  }
}
