/*
 * Computes poses from keys, and the tables by which children are found. prepareFrames must run
 * once layouts and keys are complete: it builds a table of names and one of slots for each layout,
 * points the frames at them and lists the places that each frame moves. For that list movesInto
 * looks at the two keys around a frame, the same two that poseAt blends along the curve from
 * eased. The name tables hold views of the placements' own strings, so these must outlive them
 * unchanged.
 */
#include "platform/clips/definition.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <tuple>
#include <utility>

#include "platform/strings.h"

namespace solvane {
namespace {

// A fall and three ever smaller hops, each an arc of the same parabola.
double bounced(double t) {
  constexpr double span = 2.75;
  struct Hop {
    double end, middle, peak;
  };
  const double time = t * span;
  // Neighbouring arcs meet at 1, the goal: at time 2 the second gives 0.75 + 0.5 * 0.5 and the
  // third 0.9375 + 0.25 * 0.25.
  for (const Hop hop : {Hop{1, 0, 0}, Hop{2, 1.5, 0.75}, Hop{2.5, 2.25, 0.9375}, Hop{span, 2.625, 0.984375}}) {
    if (time <= hop.end) return hop.peak + (time - hop.middle) * (time - hop.middle);
  }
  return 1;
}

}  // namespace

double eased(Ease ease, double t) {
  constexpr double overshoot = 1.9;
  const double left = 1 - t;
  switch (ease) {
    case Ease::inOut: return t * t * (3 - 2 * t);
    case Ease::linear: return t;
    case Ease::in: return t * t;
    case Ease::out: return 1 - left * left;
    // Runs past the goal and comes back: halfway it stands at 1 - 0.25 * (1.45 - 1.9) = 1.1125.
    case Ease::back: return 1 - left * left * ((overshoot + 1) * left - overshoot);
    case Ease::bounce: return bounced(t);
    case Ease::step: return t < 1 ? 0 : 1;
  }
  return t;
}

Rect TextBox::bounds() const {
  constexpr double lineHeight = 1.4;
  const double tall = height > 0 ? height : style.size * lineHeight;
  // The edges relative to the box's position: a width of 100 with anchor.x 0.5 runs from -50 to
  // 50.
  return {-anchor.x * width, -anchor.y * tall, (1 - anchor.x) * width, (1 - anchor.y) * tall};
}

Pose Placement::poseAt(int frame) const {
  std::size_t hint = 0;
  return poseAt(frame, hint);
}

Pose Placement::poseAt(int frame, std::size_t& hint) const {
  if (keys.empty()) return pose;
  // The first key after the frame.
  auto next = keys.begin() + static_cast<std::ptrdiff_t>(std::min(hint, keys.size() - 1)) + 1;
  // The hint is the index of the key at or before the frame last found. With keys at 1, 10 and 20
  // and hint 0, frames 1 to 9 need no search, frame 12 takes the key after, and frame 25 is
  // searched for.
  if (std::prev(next)->frame > frame || (next != keys.end() && next->frame <= frame)) {
    // A clip that plays on comes to the key after, and any other looks for its frame.
    const bool onward =
        std::prev(next)->frame <= frame && (std::next(next) == keys.end() || std::next(next)->frame > frame);
    next = onward ? std::next(next) : std::ranges::upper_bound(keys, frame, {}, &Key::frame);
    if (next != keys.begin()) hint = static_cast<std::size_t>(next - keys.begin()) - 1;
  }
  // Before the first key its pose already holds.
  if (next == keys.begin()) return next->pose;
  const Key& last = *std::prev(next);
  if (next == keys.end() || last.frame == frame) return last.pose;

  // Between keys at 1 and 10, frame 4 is 3/9 of the way before easing.
  const double t = eased(next->ease, static_cast<double>(frame - last.frame) / (next->frame - last.frame));
  const auto between = [&](double Pose::*property) {
    return last.pose.*property + (next->pose.*property - last.pose.*property) * t;
  };
  return {between(&Pose::x),  between(&Pose::y),  between(&Pose::r),
          between(&Pose::sx), between(&Pose::sy), between(&Pose::alpha)};
}

bool Placement::movesInto(int frame) const {
  const auto same = [](const Pose& a, const Pose& b) {
    return std::ranges::all_of(std::array{&Pose::x, &Pose::y, &Pose::r, &Pose::sx, &Pose::sy, &Pose::alpha},
                               [&](double Pose::*property) {
                                 // Comparing bits tells 0.0 from -0.0, so a doubtful pair counts
                                 // as a move.
                                 return std::bit_cast<uint64_t>(a.*property) == std::bit_cast<uint64_t>(b.*property);
                               });
  };
  // The key at or after the frame, and the one before it.
  const auto next = std::ranges::lower_bound(keys, frame, {}, &Key::frame);
  // With differing poses at keys 1 and 10, frames 2 to 10 are moved into, but 1 and 11 are not.
  return next != keys.begin() && next != keys.end() && !same(std::prev(next)->pose, next->pose);
}

LayoutNames::LayoutNames(const Layout& layout) {
  std::size_t names = 0;
  for (const Placement* placed : layout) names += placed->names.size();
  // Three names need 7 entries and get 8. The entries left free are what ends a search for an
  // unknown name.
  table_.resize(std::bit_ceil(2 * names + 1));
  for (std::size_t place = 0; place < layout.size(); ++place) {
    for (const std::string& name : layout[place]->names) {
      const std::size_t hash = std::hash<std::string_view>()(name);
      std::size_t slot = hash & (table_.size() - 1);
      while (table_[slot].place != none && table_[slot].name != name) slot = (slot + 1) & (table_.size() - 1);
      Entry& entry = table_[slot];
      // A name repeated within one placement is no clash. Once marked `several`, a name stays so,
      // since that value equals no place.
      const bool again = entry.place != none && entry.place != place;
      entry = {hash, again ? several : place, name};
    }
  }
}

std::size_t LayoutNames::find(std::string_view name) const {
  const std::size_t hash = std::hash<std::string_view>()(name);
  for (std::size_t slot = hash & (table_.size() - 1);; slot = (slot + 1) & (table_.size() - 1)) {
    const Entry& entry = table_[slot];
    if (entry.place == none) return none;
    if (entry.hash == hash && entry.name == name) return entry.place == several ? none : entry.place;
  }
}

// shift_ is worked out from the size of table_, which must therefore be declared before it. Three
// places need 6 entries and get 8, and a shift of 61 leaves the top three bits of the product as
// the index.
LayoutSlots::LayoutSlots(const Layout& layout)
    : table_(std::bit_ceil(layout.size() + layout.size() / 2 + 2)),
      shift_(64 - std::countr_zero(table_.size())),
      ordered_(std::ranges::is_sorted(layout, {}, &Placement::onTop)) {
  for (std::size_t place = 0; place < layout.size(); ++place) {
    std::size_t at = start(layout[place]->slot);
    while (table_[at].place != none && table_[at].slot != layout[place]->slot) at = (at + 1) & (table_.size() - 1);
    if (table_[at].place == none) table_[at] = {layout[place]->slot, place};
  }
  // Most layouts have no groups, and keep no list of them.
  if (std::ranges::none_of(layout, [](const Placement* placed) { return placed->group != 0; })) return;
  groups_.reserve(layout.size());
  for (std::size_t place = 0; place < layout.size(); ++place) {
    const std::size_t followed = layout[place]->group == 0 ? none : find(layout[place]->group);
    // The comparison also rules out `none`, the largest value. A group that stands behind its
    // follower is not followed.
    groups_.push_back(followed < place ? static_cast<uint32_t>(followed) : noGroup);
  }
}

std::size_t LayoutSlots::find(Slot slot) const {
  for (std::size_t at = start(slot);; at = (at + 1) & (table_.size() - 1)) {
    const Entry& entry = table_[at];
    if (entry.place == none || entry.slot == slot) return entry.place;
  }
}

void ClipDef::prepareFrames() {
  layoutNames.clear();
  layoutSlots.clear();
  // A deque keeps its elements in place as it grows at the end, so frames can point at them.
  for (const Layout& layout : layouts) {
    layoutNames.emplace_back(layout);
    layoutSlots.emplace_back(layout);
  }
  // The frames share the layouts in their order.
  std::size_t at = 0;
  // `at` only moves forward: a frame whose layout came earlier in the deque would run it to the
  // end, and the frames after would find no tables either.
  for (Frame& each : frames) {
    while (at < layouts.size() && &layouts[at] != each.layout) ++at;
    if (at < layouts.size()) std::tie(each.names, each.slots) = std::pair(&layoutNames[at], &layoutSlots[at]);
  }
  // The places that keys pose, in the layout of the frames from `keyedOf` on.
  std::vector<std::size_t> keyed;
  const Layout* keyedOf = nullptr;
  for (int number = 2; number <= frameCount(); ++number) {
    Frame& here = frames[static_cast<std::size_t>(number - 1)];
    here.moved.clear();
    here.follows = here.layout == frame(number - 1).layout;
    if (!here.follows) continue;
    const Layout& layout = *here.layout;
    if (keyedOf != &layout) {
      keyedOf = &layout;
      keyed.clear();
      for (std::size_t place = 0; place < layout.size(); ++place) {
        if (!layout[place]->keys.empty()) keyed.push_back(place);
      }
    }
    for (const std::size_t place : keyed) {
      if (layout[place]->movesInto(number)) here.moved.push_back(place);
    }
  }
}

int ClipDef::frameNamed(std::string_view name) const {
  // A label goes before a number, so a label "3" hides frame 3.
  if (const auto label = labels.find(name); label != labels.end()) return label->second;
  const double number = parseNumber(name).value_or(0);
  return number >= 1 && number <= frameCount() ? static_cast<int>(number) : 0;
}

std::string_view ClipDef::labelAt(int frame) const {
  std::pair<int, std::string_view> latest{0, ""};
  // The map is sorted by name, not by frame, so all labels are read. Of two on one frame, the
  // first by name wins.
  for (const auto& [label, at] : labels) {
    if (at <= frame && at > latest.first) latest = {at, label};
  }
  return latest.second;
}

}  // namespace solvane
