#include "platform/display/shelves.h"

#include <algorithm>

namespace solvane {

// Rows come in heights of whole steps, so that a row left by one picture suits many others.
int Shelves::rowHeightFor(int height) {
  constexpr int step = 8;
  return (height + step - 1) / step * step;
}

bool Shelves::isEmpty(const Row& row) const { return row.gaps.size() == 1 && row.gaps[0] == std::pair{0, side_}; }

// A row of just that height with room, or an empty one cut down to it, or a new one below the rest.
Shelves::Row* Shelves::rowFor(int width, int height) {
  const auto roomy = [width](const Row& row) {
    return std::ranges::any_of(row.gaps, [width](const auto& gap) { return gap.second - gap.first >= width; });
  };
  for (Row& row : rows_) {
    if (row.height == height && roomy(row)) return &row;
  }
  for (auto row = rows_.begin(); row != rows_.end(); ++row) {
    if (!isEmpty(*row) || row->height < height) continue;
    if (row->height > height) {
      const auto at = row - rows_.begin();
      const Row rest{.top = row->top + height, .height = row->height - height, .gaps = {{0, side_}}};
      row->height = height;
      rows_.insert(std::next(row), rest);
      return &rows_[static_cast<std::size_t>(at)];
    }
    return &*row;
  }
  const int bottom = rows_.empty() ? 0 : rows_.back().top + rows_.back().height;
  if (bottom + height > side_) return nullptr;
  return &rows_.emplace_back(Row{.top = bottom, .height = height, .gaps = {{0, side_}}});
}

std::optional<Shelves::Spot> Shelves::take(int width, int height) {
  const int rowHeight = rowHeightFor(height);
  if (width > side_ || rowHeight > side_) return std::nullopt;
  Row* row = rowFor(width, rowHeight);
  if (!row) return std::nullopt;
  const auto gap = std::ranges::find_if(row->gaps, [width](const auto& g) { return g.second - g.first >= width; });
  const Spot spot{gap->first, row->top};
  gap->first += width;
  if (gap->first == gap->second) row->gaps.erase(gap);
  return spot;
}

void Shelves::giveBack(Spot spot, int width) {
  const auto row = std::ranges::find_if(rows_, [&](const Row& r) { return r.top == spot.y; });
  if (row == rows_.end()) return;
  auto& gaps = row->gaps;
  auto gap = gaps.insert(std::ranges::find_if(gaps, [&](const auto& g) { return g.first > spot.x; }),
                         {spot.x, spot.x + width});
  if (std::next(gap) != gaps.end() && std::next(gap)->first == gap->second) {
    gap->second = std::next(gap)->second;
    gaps.erase(std::next(gap));
  }
  if (gap != gaps.begin() && std::prev(gap)->second == gap->first) {
    std::prev(gap)->second = gap->second;
    gaps.erase(gap);
  }
  if (!isEmpty(*row)) return;
  // Empty rows side by side become one, and empty rows at the foot give their room back.
  auto first = row, last = std::next(row);
  while (first != rows_.begin() && isEmpty(*std::prev(first))) --first;
  while (last != rows_.end() && isEmpty(*last)) ++last;
  if (last == rows_.end()) {
    rows_.erase(first, last);
    return;
  }
  first->height = last->top - first->top;
  rows_.erase(std::next(first), last);
}

}  // namespace solvane
