// What a fight's step shows on every frame is found by name once, and held from frame to frame.
#pragma once

#include <string>

#include "app/figure.h"

namespace solvane {

// A clip found by its path from the root, such as "myui.feverbar.barx", and looked for again only once it has left
// the stage: at the next entry to the screen, or when its parent's frame no longer places it.
class Held {
public:
  Held() = default;
  explicit Held(std::string path) : path_(std::move(path)) {}

  const Clip& in(const Clip& root) {
    if (!clip_) clip_ = root.at(path_);
    return clip_;
  }

private:
  std::string path_;
  Clip clip_;
};

}  // namespace solvane
