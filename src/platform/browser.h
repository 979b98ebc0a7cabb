// Shows a web page outside the game.
#pragma once

#include <string>

namespace solvane {

class Browser {
public:
  virtual ~Browser() = default;
  virtual void open(const std::string& url) = 0;
};

// The desktop's own.
class SystemBrowser : public Browser {
public:
  void open(const std::string& url) override;
};

}  // namespace solvane
