// solvane-server: the leaderboards, the chat and the accounts over HTTP(S), for a community of players.
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include <CLI/CLI.hpp>
#include <fmt/core.h>
#include <microhttpd.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include "services/protocol.h"
#include "services/services.h"
#include "settings.h"

namespace solvane::server {
namespace {

constexpr std::size_t longestBody = 64 << 10;  // an account record is about 8 KiB
constexpr unsigned idleSeconds = 15;

// The account paths work out password hashes, which take a while: they run here, off the threads that serve the rest.
class Workers {
public:
  explicit Workers(int count) {
    for (int i = 0; i < count; ++i) threads_.emplace_back([this] { work(); });
  }
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;
  ~Workers() {
    {
      const std::lock_guard guard(lock_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }
  void add(std::function<void()> job) {
    {
      const std::lock_guard guard(lock_);
      jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
  }

private:
  void work() {
    for (;;) {
      std::unique_lock hold(lock_);
      wake_.wait(hold, [this] { return stopping_ || !jobs_.empty(); });
      if (jobs_.empty()) return;
      auto job = std::move(jobs_.front());
      jobs_.pop_front();
      hold.unlock();
      job();
    }
  }

  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> threads_;
  bool stopping_ = false;
};

struct Exchange {
  std::string body;
  bool tooLong = false;
  bool sent = false;  // to the workers
  std::optional<services::Answer> answer;
};

struct Server {
  services::Services& services;
  Workers& workers;
};

bool isAccountPath(std::string_view path) {
  return path == protocol::registerAccount || path == protocol::logIn || path == protocol::redeemCode;
}

bool isKnownPath(std::string_view path) {
  return isAccountPath(path) || path == protocol::submitScores || path == protocol::fetchBoard ||
         path == protocol::fetchChat || path == protocol::postChat;
}

std::string clientOf(MHD_Connection* connection) {
  const auto* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
  if (!info || !info->client_addr) return "?";
  char host[NI_MAXHOST] = "?";
  const socklen_t size =
      info->client_addr->sa_family == AF_INET6 ? sizeof(sockaddr_in6) : static_cast<socklen_t>(sizeof(sockaddr_in));
  getnameinfo(info->client_addr, size, host, sizeof host, nullptr, 0, NI_NUMERICHOST);
  return host;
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
  if (exchange->tooLong) return send(connection, MHD_HTTP_CONTENT_TOO_LARGE, "");
  if (exchange->answer) return send(connection, exchange->answer->status, exchange->answer->body);
  const std::string path = url;
  if (!isAccountPath(path)) {
    const services::Answer answer = server.services.answer(path, exchange->body, clientOf(connection));
    return send(connection, answer.status, answer.body);
  }
  if (exchange->sent) return MHD_YES;
  exchange->sent = true;
  MHD_suspend_connection(connection);
  server.workers.add([&server, connection, exchange, path, client = clientOf(connection)] {
    exchange->answer = server.services.answer(path, exchange->body, client);
    MHD_resume_connection(connection);
  });
  return MHD_YES;
}

void forget(void* /*context*/, MHD_Connection* /*connection*/, void** state, MHD_RequestTerminationCode /*why*/) {
  delete static_cast<Exchange*>(*state);
  *state = nullptr;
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

std::filesystem::path databaseIn(const std::string& folder) {
  std::filesystem::create_directories(folder);
  return std::filesystem::path(folder) / "services.sqlite";
}

int run(const std::string& listen, const std::string& folder, const std::string& certificate, const std::string& key) {
  // Signals are taken by this thread alone, with sigwait.
  sigset_t stopping;
  sigemptyset(&stopping);
  sigaddset(&stopping, SIGINT);
  sigaddset(&stopping, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopping, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  services::Services services(databaseIn(folder), {builtInCodes(), {}, false});
  auto workers = std::make_unique<Workers>(2);
  Server server{services, *workers};
  const Address address = parseAddress(listen);
  const bool secure = !certificate.empty();
  const std::string certificateText = secure ? readFile(certificate) : "", keyText = secure ? readFile(key) : "";

  unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME | MHD_USE_ERROR_LOG;
  if (address.where.ss_family == AF_INET6) flags |= MHD_USE_IPv6;
  if (secure) flags |= MHD_USE_TLS;
  std::vector<MHD_OptionItem> options{
      {MHD_OPTION_SOCK_ADDR, 0, const_cast<sockaddr_storage*>(&address.where)},
      {MHD_OPTION_THREAD_POOL_SIZE, 4, nullptr},
      {MHD_OPTION_CONNECTION_TIMEOUT, idleSeconds, nullptr},
      {MHD_OPTION_CONNECTION_LIMIT, 4000, nullptr},
      {MHD_OPTION_PER_IP_CONNECTION_LIMIT, 256, nullptr},
      {MHD_OPTION_CONNECTION_MEMORY_LIMIT, 128 << 10, nullptr},
      {MHD_OPTION_NOTIFY_COMPLETED, reinterpret_cast<intptr_t>(&forget), nullptr},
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
  workers.reset();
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
  solvane::services::Code code;
  CLI::App app("solvane-server: leaderboards, chat and accounts for Solvane players.", "solvane-server");
  app.add_option("--listen", listen, "Where to take connections (default: loopback, 127.0.0.1:8080)")
      ->type_name("HOST:PORT");
  app.add_option("--data-dir", folder, "Where everything is kept")->type_name("DIR")->required();
  app.add_option("--cert", certificate, "Serve HTTPS with this certificate (PEM)")->type_name("FILE");
  app.add_option("--key", key, "... and this private key (PEM)")->type_name("FILE");
  CLI::App* adding = app.add_subcommand("add-code", "Add a promotion code, or change one, and stop");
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
      solvane::services::Services services(solvane::server::databaseIn(folder),
                                           {solvane::server::builtInCodes(), {}, false});
      if (!services.addCode(code))
        throw std::runtime_error("that code is one of the game's own, and never granted here");
      fmt::print("solvane-server: code {} can be redeemed {} times\n", code.number, code.uses);
      return 0;
    }
    return solvane::server::run(listen, folder, certificate, key);
  } catch (const CLI::ParseError& error) {
    return app.exit(error) == 0 ? 0 : 2;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "solvane-server: %s\n", error.what());
    return 1;
  }
}
