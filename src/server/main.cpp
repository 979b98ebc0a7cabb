// solvane-server: the leaderboards, the chat and the accounts over HTTP(S), for a community of players.
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include <CLI/CLI.hpp>
#include <fcntl.h>
#include <fmt/core.h>
#include <microhttpd.h>
#include <netdb.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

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

double secondsNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Drops each connection whose request has not fully arrived in time, however slowly it trickles in. It holds a copy
// of each connection's socket, so that the one it shuts is never another that took the number meanwhile.
class Arrivals {
public:
  struct Connection {
    int socket;
    std::atomic<double> due;  // seconds; none while its request is answered
    bool dropped = false;
  };

  explicit Arrivals(double seconds) : seconds_(seconds), watching_([this] { watch(); }) {}
  Arrivals(const Arrivals&) = delete;
  Arrivals& operator=(const Arrivals&) = delete;
  ~Arrivals() {
    {
      const std::lock_guard guard(lock_);
      stopping_ = true;
    }
    wake_.notify_all();
    watching_.join();
  }

  Connection* opened(int socket) {
    const int copy = fcntl(socket, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return nullptr;
    auto* connection = new Connection{copy, secondsNow() + seconds_};
    const std::lock_guard guard(lock_);
    open_.insert(connection);
    return connection;
  }
  void closed(Connection* connection) {
    if (!connection) return;
    {
      const std::lock_guard guard(lock_);
      open_.erase(connection);
    }
    close(connection->socket);
    delete connection;
  }
  static void arrived(Connection* connection) {
    if (connection) connection->due = HUGE_VAL;
  }
  // The next request on the connection is timed from now.
  void answered(Connection* connection) const {
    if (connection) connection->due = secondsNow() + seconds_;
  }

private:
  void watch() {
    std::unique_lock hold(lock_);
    while (!stopping_) {
      wake_.wait_for(hold, std::chrono::duration<double>(std::min(1.0, seconds_ / 4)));
      const double now = secondsNow();
      for (Connection* connection : open_) {
        if (connection->dropped || connection->due > now) continue;
        shutdown(connection->socket, SHUT_RDWR);
        connection->dropped = true;
      }
    }
  }

  double seconds_;
  std::mutex lock_;
  std::condition_variable wake_;
  std::set<Connection*> open_;
  bool stopping_ = false;
  std::thread watching_;
};

struct Exchange {
  std::string body;
  bool tooLong = false;
  bool sent = false;  // to the workers
  std::optional<services::Answer> answer;
};

struct Server {
  services::Services& services;
  Workers& accounts;
  Arrivals& arrivals;
};

bool isAccountPath(std::string_view path) {
  return path == protocol::registerAccount || path == protocol::logIn || path == protocol::redeemCode;
}

bool isKnownPath(std::string_view path) {
  return isAccountPath(path) || path == protocol::submitScores || path == protocol::fetchBoard ||
         path == protocol::fetchChat || path == protocol::postChat;
}

// Who asked, for throttling and for taking turns: an IPv4 address, or the network of an IPv6 one, as a site is
// given a whole /64 of them.
std::string clientOf(MHD_Connection* connection) {
  const auto* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
  if (!info || !info->client_addr) return "?";
  char host[NI_MAXHOST] = "?";
  if (info->client_addr->sa_family == AF_INET6) {
    sockaddr_in6 network{};
    std::memcpy(&network, info->client_addr, sizeof network);
    if (!IN6_IS_ADDR_V4MAPPED(&network.sin6_addr)) {
      std::memset(network.sin6_addr.s6_addr + 8, 0, 8);
      network.sin6_scope_id = 0;
    }
    getnameinfo(reinterpret_cast<const sockaddr*>(&network), sizeof network, host, sizeof host, nullptr, 0,
                NI_NUMERICHOST);
    return host;
  }
  getnameinfo(info->client_addr, sizeof(sockaddr_in), host, sizeof host, nullptr, 0, NI_NUMERICHOST);
  return host;
}

Arrivals::Connection* arrivalOf(MHD_Connection* connection) {
  const auto* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
  return info ? static_cast<Arrivals::Connection*>(info->socket_context) : nullptr;
}

MHD_Result send(MHD_Connection* connection, int status, const std::string& body) {
  MHD_Response* response =
      MHD_create_response_from_buffer(body.size(), const_cast<char*>(body.data()), MHD_RESPMEM_MUST_COPY);
  MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, "application/x-www-form-urlencoded");
  const MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(status), response);
  MHD_destroy_response(response);
  return queued;
}

MHD_Result serve(void* context, MHD_Connection* connection, const char* url, const char* method,
                 const char* /*version*/, const char* data, std::size_t* size, void** state) {
  Server& server = *static_cast<Server*>(context);
  auto* exchange = static_cast<Exchange*>(*state);
  if (!exchange) {
    if (std::string_view(method) != MHD_HTTP_METHOD_POST) return send(connection, MHD_HTTP_METHOD_NOT_ALLOWED, "");
    if (!isKnownPath(url)) return send(connection, MHD_HTTP_NOT_FOUND, "");
    const char* length = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
    if (length && std::strtoull(length, nullptr, 10) > longestBody)
      return send(connection, MHD_HTTP_CONTENT_TOO_LARGE, "");
    *state = new Exchange;
    return MHD_YES;
  }
  if (*size > 0) {
    if (exchange->body.size() + *size > longestBody) {
      exchange->tooLong = true;
    } else {
      exchange->body.append(data, *size);
    }
    *size = 0;
    return MHD_YES;
  }
  Arrivals::arrived(arrivalOf(connection));
  if (exchange->tooLong) return send(connection, MHD_HTTP_CONTENT_TOO_LARGE, "");
  if (exchange->answer) return send(connection, exchange->answer->status, exchange->answer->body);
  const std::string path = url;
  if (!isAccountPath(path)) {
    const services::Answer answer = server.services.answer(path, exchange->body, clientOf(connection));
    return send(connection, answer.status, answer.body);
  }
  if (exchange->sent) return MHD_YES;
  exchange->sent = true;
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
  delete static_cast<Exchange*>(*state);
  *state = nullptr;
  static_cast<Server*>(context)->arrivals.answered(arrivalOf(connection));
}

void noteConnection(void* context, MHD_Connection* connection, void** socketState,
                    MHD_ConnectionNotificationCode what) {
  Arrivals& arrivals = *static_cast<Arrivals*>(context);
  if (what == MHD_CONNECTION_NOTIFY_STARTED) {
    const auto* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    *socketState = info ? arrivals.opened(info->connect_fd) : nullptr;
  } else {
    arrivals.closed(static_cast<Arrivals::Connection*>(*socketState));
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

// Each connection holds two descriptors, its own and the copy that times its request.
void allowDescriptors(rlim_t wanted) {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= wanted) return;
  limit.rlim_cur = std::min(wanted, limit.rlim_max);
  setrlimit(RLIMIT_NOFILE, &limit);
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

  constexpr unsigned connections = 4000;
  allowDescriptors(2 * connections + 64);
  auto hashers = std::make_unique<Workers>(hashingThreads, hashesWaiting, hashesWaitingForOne);
  services::Services services(databaseIn(folder), serverOptions(newKey, hashers.get()));
  Arrivals arrivals(requestSeconds);
  auto accounts = std::make_unique<Workers>(accountThreads, accountsWaiting, waitingForOne);
  Server server{services, *accounts, arrivals};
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
      {MHD_OPTION_CONNECTION_LIMIT, connections, nullptr},
      {MHD_OPTION_PER_IP_CONNECTION_LIMIT, 256, nullptr},
      {MHD_OPTION_CONNECTION_MEMORY_LIMIT, 128 << 10, nullptr},
      {MHD_OPTION_NOTIFY_COMPLETED, reinterpret_cast<intptr_t>(&forget), &server},
      {MHD_OPTION_NOTIFY_CONNECTION, reinterpret_cast<intptr_t>(&noteConnection), &arrivals},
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

  int signal = 0;
  sigwait(&stopping, &signal);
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
