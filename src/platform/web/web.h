// Form posts that never make the game wait.
#pragma once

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
};

// Posts to the servers of the build settings, or to `address` for both if that is not empty. A post for which there is
// no address gets no answer.
std::unique_ptr<Web> connectWeb(const std::string& address);

}  // namespace solvane
