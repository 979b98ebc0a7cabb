// The routines that run once on every frame, in the order in which they were added.
#pragma once

#include <functional>
#include <list>
#include <string>
#include <string_view>

#include "platform/clips/clip.h"

namespace solvane {

// A step belongs to a clip, is known there by its name, and ends with it.
class Steps {
public:
  // Adding a step that is there already changes nothing. One added during a frame first runs on the next.
  void add(const Clip& owner, std::string_view name, std::function<void()> step);
  void remove(const Clip& owner, std::string_view name);

  void run();

private:
  struct Step {
    Clip owner;  // empty once the step has been removed
    std::string name;
    std::function<void()> call;
  };

  Step* find(const Clip& owner, std::string_view name);

  std::list<Step> steps_;
};

}  // namespace solvane
