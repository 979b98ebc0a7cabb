#include "platform/display/damage.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <optional>
#include <span>

namespace solvane {
namespace {

// Damage is gathered on a grid of squares this many pixels wide, which keeps the boxes few. Across a strip of rows, it
// is one box, or more where it is this many squares apart.
constexpr int tile = 16, rowsInStrip = 4, apart = 8;

// What drawing costs without a graphics card, in pixels drawn: each draw call, whatever it covers (little, as the calls
// on one shared texture run together), and copying the kept frame to the window, per pixel.
constexpr double costOfCall = 1000, costOfCopy = 0.8;
// Every box drawn costs more than its draw calls, as many pixels as this; beyond a few boxes much more.
constexpr double costOfBox = 20000;
constexpr std::size_t mostBoxes = 12;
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
  const HashOfCall hash;
  std::vector<std::pair<std::size_t, int>> keyed;  // each call of `before` by its hash, then its place
  keyed.reserve(before.size());
  for (int i = 0; i < std::ssize(before); ++i) keyed.emplace_back(hash(before[static_cast<std::size_t>(i)]), i);
  std::ranges::sort(keyed);
  std::vector<bool> taken(before.size(), false);
  std::vector<int> paired;
  paired.reserve(now.size());
  for (const DrawCall& call : now) {
    const std::size_t key = hash(call);
    int found = -1;
    for (auto at = std::ranges::lower_bound(keyed, std::pair{key, 0}); at != keyed.end() && at->first == key; ++at) {
      const auto place = static_cast<std::size_t>(at->second);
      if (taken[place] || !(before[place] == call)) continue;
      taken[place] = true;
      found = at->second;
      break;
    }
    paired.push_back(found);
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

  // The squares that the box of pixels covers whole; a square at the window's edge is covered as far as the window
  // goes.
  PixelBox squaresWithin(const PixelBox& box) const {
    const auto firstWithin = [](int from) { return (std::max(from, 0) + tile - 1) / tile; };
    return {firstWithin(box.left), firstWithin(box.top), box.right >= width_ ? columns_ : box.right / tile,
            box.bottom >= height_ ? rows_ : box.bottom / tile};
  }

  // The squares the box touches, but those within one of `hidden`, which are boxes of squares.
  void mark(const PixelBox& box, std::span<const PixelBox> hidden) {
    const PixelBox within = box.clippedTo({0, 0, width_, height_});
    if (within.empty()) return;
    const PixelBox squares{within.left / tile, within.top / tile, (within.right - 1) / tile + 1,
                           (within.bottom - 1) / tile + 1};
    covered_.clear();
    for (const PixelBox& hider : hidden) {
      const PixelBox over = hider.clippedTo(squares);
      if (!over.empty()) covered_.push_back(over);
    }
    for (int row = squares.top; row < squares.bottom; ++row) {
      for (int column = squares.left; column < squares.right; ++column) {
        const auto covers = [&](const PixelBox& c) {
          return column >= c.left && column < c.right && row >= c.top && row < c.bottom;
        };
        if (covered_.empty() || !std::ranges::any_of(covered_, covers)) at(column, row) = 1;
      }
    }
  }

  // Across each strip of rows, the boxes around its marked squares.
  std::vector<PixelBox> strips() const {
    std::vector<PixelBox> found;
    for (int strip = 0; strip < rows_; strip += rowsInStrip) {
      const int bottom = std::min(strip + rowsInStrip, rows_);
      const auto marked = [&](int column) {
        for (int row = strip; row < bottom; ++row) {
          if (at(column, row)) return true;
        }
        return false;
      };
      std::optional<PixelBox> box;
      for (int column = 0; column < columns_; ++column) {
        if (!marked(column)) continue;
        if (box && column - box->right >= apart) found.push_back(inPixels(*box)), box.reset();
        if (!box) box = PixelBox{column, strip, column, bottom};
        box->right = column + 1;
      }
      if (box) found.push_back(inPixels(*box));
    }
    return found;
  }

private:
  PixelBox inPixels(const PixelBox& squares) const {
    return PixelBox{squares.left * tile, squares.top * tile, squares.right * tile, squares.bottom * tile}.clippedTo(
        {0, 0, width_, height_});
  }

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
  std::vector<PixelBox> covered_;  // in squares, while marking
};

// Boxes that lie close are drawn as one while that wastes less than drawing one more box costs, or while they are too
// many; the whole window is drawn as one if that is cheaper than mending the kept frame.
std::vector<PixelBox> fewBoxes(std::vector<PixelBox> boxes, const std::vector<DrawCall>& calls, int width, int height) {
  if (boxes.empty()) return boxes;
  // Joining boxes only adds to the pixels drawn, so where those of the strips alone cost too much, so will any.
  const double whole = costWithin(calls, {0, 0, width, height});
  double fewest = costOfCopy * width * height;
  for (const PixelBox& box : boxes) {
    for (const DrawCall& call : calls) fewest += static_cast<double>(call.bounds.clippedTo(box).area());
  }
  if (fewest >= worthMending * whole) return {{0, 0, width, height}};

  // What joining two wastes, in pixels drawn that neither needed, each about as many times over as the window is.
  const double depth = whole / (1.0 * width * height);
  const auto waste = [depth](const PixelBox& a, const PixelBox& b) {
    return depth * static_cast<double>(around(a, b).area() - a.area() - b.area() + a.clippedTo(b).area());
  };
  while (boxes.size() > 1) {
    std::size_t first = 0, second = 1;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      for (std::size_t j = i + 1; j < boxes.size(); ++j) {
        if (waste(boxes[i], boxes[j]) < waste(boxes[first], boxes[second])) first = i, second = j;
      }
    }
    if (boxes.size() <= mostBoxes && waste(boxes[first], boxes[second]) > costOfBox) break;
    boxes[first] = around(boxes[first], boxes[second]);
    boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(second));
  }
  double mending = costOfCopy * width * height;
  for (const PixelBox& box : boxes) mending += costWithin(calls, box);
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
  // What a call drawn in both frames, the same, hides in both: a change behind it shows in neither. They are listed
  // with their places in each frame, which rise alike.
  std::vector<std::size_t> placesNow, placesBefore;
  std::vector<PixelBox> hiders;
  for (std::size_t i = 0; i < now.size(); ++i) {
    if (!kept[i]) continue;
    stays[static_cast<std::size_t>(paired[i])] = true;
    if (now[i].hides.empty()) continue;
    placesNow.push_back(i), placesBefore.push_back(static_cast<std::size_t>(paired[i]));
    hiders.push_back(now[i].hides);
  }
  // Those in front of the call at that place.
  const auto inFront = [&](const std::vector<std::size_t>& places, std::size_t place) {
    const auto first = std::ranges::upper_bound(places, place) - places.begin();
    return std::span(hiders).subspan(static_cast<std::size_t>(first));
  };
  Grid grid(width, height);
  for (PixelBox& hider : hiders) hider = grid.squaresWithin(hider);
  for (std::size_t i = 0; i < now.size(); ++i) {
    if (!kept[i]) grid.mark(now[i].bounds, inFront(placesNow, i));
  }
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (!stays[i]) grid.mark(before[i].bounds, inFront(placesBefore, i));
  }
  return fewBoxes(grid.strips(), now, width, height);
}

}  // namespace solvane
