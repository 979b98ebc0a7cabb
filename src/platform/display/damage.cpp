#include "platform/display/damage.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <unordered_map>

namespace solvane {
namespace {

// Damage is gathered on a grid of squares this many pixels wide, which keeps the boxes few.
constexpr int tile = 16, rowsInStrip = 4;

// What drawing costs without a graphics card, in pixels drawn: each draw call, whatever it covers, and copying the
// kept frame to the window, per pixel.
constexpr double costOfCall = 5000, costOfCopy = 0.8;
// Every box drawn costs more than its draw calls, beyond a few boxes much more.
constexpr std::size_t mostBoxes = 4;
// Mending the kept frame costs more than the estimate says, in waiting for it to be finished before it is copied.
constexpr double worthMending = 0.6;

PixelBox around(const PixelBox& a, const PixelBox& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// Of drawing again, within the box, all that touches it.
double costWithin(const std::vector<DrawCall>& calls, const PixelBox& box) {
  double cost = 0;
  for (const DrawCall& call : calls) {
    const PixelBox touched = call.bounds.clippedTo(box);
    if (!touched.empty()) cost += costOfCall + static_cast<double>(touched.area());
  }
  return cost;
}

struct HashOfCall {
  std::size_t operator()(const DrawCall& call) const {
    std::size_t hash = std::hash<uint64_t>{}(call.texture);
    const auto mix = [&hash](uint64_t value) {
      hash ^= std::hash<uint64_t>{}(value) + 0x9e3779b97f4a7c15 + (hash << 6);
    };
    const Matrix& m = call.toWindow;
    for (const double value : {m.a, m.b, m.c, m.d, m.tx, m.ty}) mix(std::bit_cast<uint64_t>(value));
    mix(call.modulation);
    mix(static_cast<uint64_t>(call.blend));
    for (const int side : {call.crop.left, call.crop.top, call.crop.right, call.crop.bottom}) {
      mix(static_cast<uint64_t>(side));
    }
    return hash;
  }
};

// For each call of `now`, the call of `before` that is equal to it, or -1: equal calls are paired in their order.
std::vector<int> pairs(const std::vector<DrawCall>& before, const std::vector<DrawCall>& now) {
  std::unordered_map<DrawCall, std::vector<int>, HashOfCall> places;
  for (auto i = static_cast<int>(before.size()) - 1; i >= 0; --i) places[before[i]].push_back(i);
  std::vector<int> paired;
  paired.reserve(now.size());
  for (const DrawCall& call : now) {
    const auto found = places.find(call);
    if (found == places.end() || found->second.empty()) {
      paired.push_back(-1);
    } else {
      paired.push_back(found->second.back());
      found->second.pop_back();
    }
  }
  return paired;
}

// Which of the paired calls keep their order: the longest run of them whose places before rise.
std::vector<bool> inOrder(const std::vector<int>& paired) {
  std::vector<int> ends;  // of the best run of each length so far, the call that ends it with the lowest place
  std::vector<int> previous(paired.size(), -1);
  for (int i = 0; i < std::ssize(paired); ++i) {
    if (paired[i] < 0) continue;
    const auto at = std::ranges::lower_bound(ends, paired[i], {}, [&](int call) { return paired[call]; });
    if (at != ends.begin()) previous[i] = *(at - 1);
    at == ends.end() ? ends.push_back(i) : void(*at = i);
  }
  std::vector<bool> kept(paired.size(), false);
  for (int i = ends.empty() ? -1 : ends.back(); i >= 0; i = previous[i]) kept[i] = true;
  return kept;
}

class Grid {
public:
  Grid(int width, int height)
      : width_(width),
        height_(height),
        columns_((width + tile - 1) / tile),
        rows_((height + tile - 1) / tile),
        marked_(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_), 0) {}

  void mark(const PixelBox& box) {
    const PixelBox within = box.clippedTo({0, 0, width_, height_});
    if (within.empty()) return;
    for (int row = within.top / tile; row <= (within.bottom - 1) / tile; ++row) {
      for (int column = within.left / tile; column <= (within.right - 1) / tile; ++column) at(column, row) = 1;
    }
  }

  // Across each strip of rows, the box around its marked squares.
  std::vector<PixelBox> strips() const {
    std::vector<PixelBox> found;
    for (int strip = 0; strip < rows_; strip += rowsInStrip) {
      PixelBox box{columns_, strip, 0, std::min(strip + rowsInStrip, rows_)};
      for (int row = box.top; row < box.bottom; ++row) {
        for (int column = 0; column < columns_; ++column) {
          if (at(column, row)) box.left = std::min(box.left, column), box.right = std::max(box.right, column + 1);
        }
      }
      if (box.empty()) continue;
      found.push_back(PixelBox{box.left * tile, box.top * tile, box.right * tile, box.bottom * tile}.clippedTo(
          {0, 0, width_, height_}));
    }
    return found;
  }

private:
  uint8_t& at(int column, int row) {
    return marked_[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) +
                   static_cast<std::size_t>(column)];
  }
  uint8_t at(int column, int row) const {
    return marked_[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) +
                   static_cast<std::size_t>(column)];
  }

  int width_, height_, columns_, rows_;
  std::vector<uint8_t> marked_;
};

// Neighbouring strips are drawn as one box while that is cheaper or the boxes are too many, and the whole window as
// one if that is cheaper than mending the kept frame.
std::vector<PixelBox> fewBoxes(std::vector<PixelBox> boxes, const std::vector<DrawCall>& calls, int width, int height) {
  if (boxes.empty()) return boxes;
  // Joining boxes only adds to the pixels drawn, so where those of the strips alone cost too much, so will any.
  const double whole = costWithin(calls, {0, 0, width, height});
  double fewest = costOfCopy * width * height;
  for (const PixelBox& box : boxes) {
    for (const DrawCall& call : calls) fewest += static_cast<double>(call.bounds.clippedTo(box).area());
  }
  if (fewest >= worthMending * whole) return {{0, 0, width, height}};
  std::vector<double> costs, joined;  // of each box, and of each with the next
  for (const PixelBox& box : boxes) costs.push_back(costWithin(calls, box));
  for (std::size_t i = 0; i + 1 < boxes.size(); ++i)
    joined.push_back(costWithin(calls, around(boxes[i], boxes[i + 1])));
  while (!joined.empty()) {
    std::size_t best = 0;
    for (std::size_t i = 1; i < joined.size(); ++i) {
      if (costs[i] + costs[i + 1] - joined[i] > costs[best] + costs[best + 1] - joined[best]) best = i;
    }
    if (costs[best] + costs[best + 1] <= joined[best] && boxes.size() <= mostBoxes) break;
    boxes[best] = around(boxes[best], boxes[best + 1]);
    costs[best] = joined[best];
    const auto after = static_cast<std::ptrdiff_t>(best) + 1;
    boxes.erase(boxes.begin() + after);
    costs.erase(costs.begin() + after);
    joined.erase(joined.begin() + static_cast<std::ptrdiff_t>(best));
    if (best > 0) joined[best - 1] = costWithin(calls, around(boxes[best - 1], boxes[best]));
    if (best + 1 < boxes.size()) joined[best] = costWithin(calls, around(boxes[best], boxes[best + 1]));
  }
  double mending = costOfCopy * width * height;
  for (const double cost : costs) mending += cost;
  if (mending >= worthMending * whole) return {{0, 0, width, height}};
  return boxes;
}

}  // namespace

PixelBox PixelBox::clippedTo(const PixelBox& other) const {
  return {std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
          std::min(bottom, other.bottom)};
}

bool DrawCall::operator==(const DrawCall& other) const {
  const Matrix &m = toWindow, &n = other.toWindow;
  return texture == other.texture && m.a == n.a && m.b == n.b && m.c == n.c && m.d == n.d && m.tx == n.tx &&
         m.ty == n.ty && modulation == other.modulation && blend == other.blend && crop == other.crop;
}

std::vector<PixelBox> damageBetween(const std::vector<DrawCall>& before, const std::vector<DrawCall>& now, int width,
                                    int height) {
  const std::vector<int> paired = pairs(before, now);
  const std::vector<bool> kept = inOrder(paired);
  std::vector<bool> stays(before.size(), false);
  Grid grid(width, height);
  for (std::size_t i = 0; i < now.size(); ++i) {
    if (kept[i]) stays[static_cast<std::size_t>(paired[i])] = true;
    if (!kept[i]) grid.mark(now[i].bounds);
  }
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (!stays[i]) grid.mark(before[i].bounds);
  }
  return fewBoxes(grid.strips(), now, width, height);
}

}  // namespace solvane
