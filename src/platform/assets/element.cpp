/*
 * Reads the attributes of an element and parses the small notations in them: numbers, frames,
 * pairs, poses and sets of frames. Each attribute that is asked for is marked as understood and
 * has its value expanded in the scope. What remains unmarked serves either as free arguments,
 * through rest, or as an error, through finish, so the order of the calls matters: known names
 * first, then rest, then finish. Malformed text throws a Mistake for the caller to pin to an
 * element.
 */
#include "platform/assets/element.h"

#include <algorithm>
#include <map>

#include <fmt/core.h>

#include "platform/assets/asset_error.h"
#include "platform/strings.h"

namespace solvane {
namespace {

// Exactly one equals sign compares the two sides as text, so "3=3" holds and "3=03" does not.
// Anything else is true unless it is empty, "0" or "-".
bool isTrue(std::string_view condition) {
  if (const std::size_t equals = condition.find('=');
      equals != std::string_view::npos && condition.find('=', equals + 1) == std::string_view::npos) {
    return condition.substr(0, equals) == condition.substr(equals + 1);
  }
  return !condition.empty() && condition != "0" && condition != "-";
}

}  // namespace

Element::Element(pugi::xml_node node, const Scope& scope) : node_(node), scope_(scope) {
  for (pugi::xml_attribute attribute : node_.attributes()) {
    const Attribute read{.name = attribute.name(), .value = attribute.value()};
    present_ |= nameBit(read.name);
    // The first attributes go into fixed storage and the overflow into a vector; at is used to
    // reach them by a single index.
    if (count_ < held_.size()) {
      held_[count_] = read;
    } else {
      beyond_.push_back(read);
    }
    ++count_;
  }
}

Element::Attribute* Element::find(std::string_view name) {
  // A clear bit proves that the name is absent. A set one may come from another name, so the
  // search below still compares.
  if ((present_ & nameBit(name)) == 0) return nullptr;
  for (std::size_t index = 0; index < count_; ++index) {
    // Most differ at once.
    Attribute& attribute = at(index);
    // The test for an empty name guards front, which must not be called on an empty string.
    if (attribute.name.size() == name.size() && (name.empty() || attribute.name.front() == name.front()) &&
        attribute.name == name) {
      return &attribute;
    }
  }
  return nullptr;
}

std::optional<std::string> Element::optional(std::string_view attribute) {
  Attribute* found = find(attribute);
  if (!found) return std::nullopt;
  // Set even if the caller ignores the value, which keeps finish from complaining about it.
  found->understood = true;
  return scope_.expand(found->value);
}

std::string Element::required(std::string_view attribute) {
  auto value = optional(attribute);
  if (!value) throw Mistake(fmt::format("<{}> needs the attribute \"{}\"", tag(), attribute));
  return *std::move(value);
}

double Element::number(std::string_view attribute, double otherwise) {
  const auto value = optional(attribute);
  return value ? toNumber(*value) : otherwise;
}

bool Element::flag(std::string_view attribute) {
  const auto value = optional(attribute);
  return value && isTrue(*value);
}

Pose Element::pose(Pose otherwise) {
  // "scale" comes before "sx" and "sy", so that these can refine it: scale="2" with sx="3" gives
  // sx 3 and sy 2.
  for (std::string_view property : {"x", "y", "r", "scale", "sx", "sy", "alpha"}) {
    if (const auto value = optional(property)) setProperty(otherwise, property, toNumber(*value));
  }
  return otherwise;
}

Ease Element::ease() {
  static const std::map<std::string, Ease> eases{
      {"inout", Ease::inOut}, {"linear", Ease::linear}, {"in", Ease::in},        {"out", Ease::out},
      {"back", Ease::back},   {"step", Ease::step},     {"bounce", Ease::bounce}};
  const std::string name = optional("ease").value_or("inout");
  if (!eases.contains(name)) throw Mistake(fmt::format("there is no such ease as \"{}\"", name));
  return eases.at(name);
}

bool Element::applies() {
  const auto condition = optional("if");
  // If "if" already fails, "unless" stays unread. That does no harm as long as a skipped element
  // is not passed to finish.
  return (!condition || isTrue(*condition)) && !flag("unless");
}

// Takes whatever has not been asked for so far, so a known attribute read after this call would
// already have been handed out as a free one.
NamedValues Element::rest() {
  NamedValues values;
  for (std::size_t index = 0; index < count_; ++index) {
    if (at(index).understood) continue;
    const std::string name(at(index).name);
    values.emplace_back(name, text(name));
  }
  return values;
}

void Element::finish() {
  const NamedValues unknown = rest();
  if (!unknown.empty()) throw Mistake(fmt::format("<{}> takes no attribute \"{}\"", tag(), unknown.front().first));
}

double toNumber(std::string_view text) {
  const auto number = parseNumber(text);
  if (!number) throw Mistake(fmt::format("\"{}\" is not a number", text));
  return *number;
}

int toFrame(std::string_view text) {
  constexpr double mostFrames = 100'000;
  const double number = toNumber(text);
  // The range is checked before the conversion, so the cast cannot overflow. A value that is not a
  // number fails too, as it differs even from itself.
  if (number < 1 || number > mostFrames || number != std::floor(number)) {
    throw Mistake(fmt::format("\"{}\" is not a frame number", text));
  }
  return static_cast<int>(number);
}

NamedValues toPairs(std::string_view text, char between) {
  NamedValues pairs;
  for (std::string_view word : words(text)) {
    const std::size_t at = word.find(between);
    // Wants exactly one separator in each word: "x:10 y:5" gives two pairs, while "x" and "x:1:2"
    // are refused. Either side may be empty.
    if (at == std::string_view::npos || word.find(between, at + 1) != std::string_view::npos) {
      throw Mistake(fmt::format("\"{}\" is not of the form name{}value", word, between));
    }
    pairs.emplace_back(word.substr(0, at), word.substr(at + 1));
  }
  return pairs;
}

void setProperty(Pose& pose, std::string_view property, double value) {
  static constexpr std::pair<std::string_view, double Pose::*> members[] = {
      {"x", &Pose::x},   {"y", &Pose::y},      {"r", &Pose::r},      {"sx", &Pose::sx},
      {"sy", &Pose::sy}, {"scale", &Pose::sx}, {"scale", &Pose::sy}, {"alpha", &Pose::alpha}};
  bool known = false;
  for (const auto& [name, member] : members) {
    // Goes on after a match, because "scale" is listed twice and sets both members.
    if (name != property) continue;
    pose.*member = value;
    known = true;
  }
  if (!known) throw Mistake(fmt::format("a pose has no \"{}\"", property));
}

// NOLINTNEXTLINE(readability-redundant-member-init): empty, in place of the default span of every frame
FrameSet::FrameSet(std::string_view text) : spans_{} {
  for (std::string_view word : words(text)) {
    const auto ends = split(word, '-');
    // "5" has one piece, which is both ends; "3-7" has two; "5-" ends in an empty piece and stays
    // open. The value for open must lie above any frame number, or the comparison below would
    // refuse such a span.
    const int first = toFrame(ends.front()), last = ends.back().empty() ? open : toFrame(ends.back());
    if (ends.size() > 2 || last < first) throw Mistake(fmt::format("\"{}\" is not a span of frames", word));
    spans_.emplace_back(first, last);
  }
}

FrameSet FrameSet::within(const FrameSet& outer) const {
  // Starts from no frames at all; a default set would cover every frame.
  FrameSet common("");
  for (const auto& mine : spans_) {
    for (const auto& theirs : outer.spans_) {
      // Intersects each pair of spans: "1-10" within "5-20" leaves 5-10. Spans that do not meet
      // add nothing, so the result can be empty.
      const int first = std::max(mine.first, theirs.first), last = std::min(mine.second, theirs.second);
      if (first <= last) common.spans_.emplace_back(first, last);
    }
  }
  return common;
}

int FrameSet::lastMentioned() const {
  int highest = 1;
  // An open span mentions just its start: "3 10-" gives 10. An empty set gives 1.
  for (const auto& [first, last] : spans_) highest = std::max(highest, last == open ? first : last);
  return highest;
}

std::vector<int> FrameSet::list(int frameCount) const {
  std::vector<int> frames;
  for (const auto& [first, last] : spans_) {
    // The count closes open spans and cuts longer ones. The frames follow the order of the spans
    // as written, so "7 3" gives 7 before 3.
    for (int frame = first; frame <= std::min(last, frameCount); ++frame) frames.push_back(frame);
  }
  return frames;
}

}  // namespace solvane
