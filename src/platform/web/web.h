// Form posts that never make the game wait.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/web/form.h"

namespace solvane {

enum class Server { account, community };

struct WebRequest {
  Server server;
  std::string path;
  Form form;
};

struct WebReply {
  int status = 0;  // 0 if no answer came
  std::string body;

  bool succeeded() const { return status >= 200 && status < 300; }
};

class Web {
public:
  using OnReply = std::function<void(const WebReply&)>;

  virtual ~Web() = default;

  // `onReply` is called exactly once, from a later `deliver`.
  virtual void post(WebRequest request, OnReply onReply) = 0;

  // Hands over the replies that have come. Called between frames.
  virtual void deliver() = 0;
  virtual bool busy() const = 0;

  // Whether that server's services run in this process, for this device alone.
  virtual bool onThisDevice(Server server) const = 0;
};

// The services answering in this process, where there is no server to post to. Called off the game's thread.
using LocalRoute = std::function<WebReply(const WebRequest&)>;

// How long a request may go unanswered before it ends as a failure in transport.
inline constexpr std::chrono::milliseconds unansweredAfter = std::chrono::seconds(30);

// Posts to the servers of the build settings, or to `address` for both if that is not empty; with no address, to
// `local`. Account posts go only over https, with the certificate checked, or over http to this machine: any other
// fails in transport, as does a reply whose status is not 2xx, or none within `timeout`.
std::unique_ptr<Web> connectWeb(const std::string& address, LocalRoute local = {},
                                std::chrono::milliseconds timeout = unansweredAfter);

// Whether account posts may go to that address.
bool isSafeForAccounts(const std::string& url);

}  // namespace solvane
