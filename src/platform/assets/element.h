// One element of a clip file, read with its braces replaced. A reader that cannot make sense of a value throws a
// Mistake.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "platform/assets/scope.h"
#include "platform/clips/definition.h"

namespace solvane {

class Element {
public:
  Element(pugi::xml_node node, const Scope& scope);

  std::string_view tag() const { return node_.name(); }
  pugi::xml_node node() const { return node_; }
  const Scope& scope() const { return scope_; }

  // Each of these marks the attribute as understood.
  std::optional<std::string> optional(std::string_view attribute);
  std::string required(std::string_view attribute);
  std::string text(std::string_view attribute) { return optional(attribute).value_or(""); }
  double number(std::string_view attribute, double otherwise);
  bool flag(std::string_view attribute);
  Pose pose(Pose otherwise);
  Ease ease();

  // Whether its `if` and `unless` let it count.
  bool applies();

  // Takes the attributes that nothing has asked for yet; `finish` insists that there are none.
  NamedValues rest();
  void finish();

private:
  struct Attribute {
    std::string_view name;
    const char* value = nullptr;
    bool understood = false;
  };

  // Null if it has none of that name.
  Attribute* find(std::string_view name);
  Attribute& at(std::size_t index) { return index < held_.size() ? held_[index] : beyond_[index - held_.size()]; }

  pugi::xml_node node_;
  const Scope& scope_;
  // Its attributes in order, read once: most elements have a handful, and are asked about a dozen.
  std::array<Attribute, 24> held_;
  std::vector<Attribute> beyond_;
  std::size_t count_ = 0;
  uint64_t present_ = 0;  // the bits of the names that it has: most names that are asked for are absent
};

double toNumber(std::string_view text);
int toFrame(std::string_view text);

// "a:1 b:2" with ':' between, or "a=1 b=2" with '='.
NamedValues toPairs(std::string_view text, char between);

// Writes one of x, y, r, scale, sx, sy and alpha.
void setProperty(Pose& pose, std::string_view property, double value);

// A set of frames such as "2", "2-5 9" or "3-". By default, all of them.
class FrameSet {
public:
  FrameSet() = default;
  explicit FrameSet(std::string_view text);
  explicit FrameSet(int only) : spans_{{only, only}} {}

  FrameSet within(const FrameSet& outer) const;
  int first() const { return spans_.empty() ? 1 : spans_.front().first; }
  int lastMentioned() const;

  // The frames themselves, an open end being closed at `frameCount`.
  std::vector<int> list(int frameCount) const;

private:
  static constexpr int open = 1 << 30;
  std::vector<std::pair<int, int>> spans_{{1, open}};
};

}  // namespace solvane
