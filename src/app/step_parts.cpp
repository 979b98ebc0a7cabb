/*
 * Serves each lookup from a cursor that moves along the remembered parts.
 */
#include "app/step_parts.h"

namespace solvane {

Clip StepParts::operator()(const Clip& holder, std::string_view name) {
  const Node* owner = holder.node();
  if (next_ < parts_.size() && parts_[next_].holder == owner && parts_[next_].name == name) {
    Part& part = parts_[next_++];
    if (!part.clip) part.clip = holder[name];
    return part.clip;
  }
  Clip found = holder[name];
  // The order broke here, so this entry and the later ones go.
  parts_.resize(next_++);
  parts_.push_back({owner, name, found});
  return found;
}

}  // namespace solvane
