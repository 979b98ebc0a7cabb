#include "platform/clips/steps.h"

namespace solvane {

Steps::Step* Steps::find(const Clip& owner, std::string_view name) {
  for (Step& step : steps_) {
    if (step.name == name && step.owner.node() == owner.node()) return &step;
  }
  return nullptr;
}

void Steps::add(const Clip& owner, std::string_view name, std::function<void()> step) {
  if (!find(owner, name)) steps_.push_back({owner, std::string(name), std::move(step)});
}

void Steps::remove(const Clip& owner, std::string_view name) {
  if (Step* step = find(owner, name)) step->owner = {};
}

void Steps::run() {
  // Steps are dropped only here, so that one may remove itself while it runs.
  steps_.remove_if([](const Step& step) { return !step.owner; });
  auto step = steps_.begin();
  for (std::size_t left = steps_.size(); left > 0; --left, ++step) {
    if (step->owner) step->call();
  }
}

}  // namespace solvane
