// The parts that a step writes on every frame, each looked for by name once, and again only once it has left the stage.
#pragma once

#include <string_view>
#include <vector>

#include "platform/clips/clip.h"

namespace solvane {

// A step asks for its parts in the same order on every frame, so each is found where the frame before left it;
// where the order changes, the parts from there on are looked for anew.
class StepParts {
public:
  // At the start of each frame of the step.
  void restart() { next_ = 0; }

  Clip operator()(const Clip& holder, std::string_view name);

private:
  struct Part {
    const Node* holder = nullptr;
    std::string_view name;
    Clip clip;
  };

  std::vector<Part> parts_;
  std::size_t next_ = 0;
};

}  // namespace solvane
