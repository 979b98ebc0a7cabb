// Where rectangles go on a square of pixels: in rows across it, each row holding rectangles up to its height.
#pragma once

#include <optional>
#include <utility>
#include <vector>

namespace solvane {

class Shelves {
public:
  struct Spot {
    int x = 0, y = 0;
  };

  explicit Shelves(int side) : side_(side) {}

  std::optional<Spot> take(int width, int height);
  // Of a rectangle taken, with the width it was taken with.
  void giveBack(Spot spot, int width);
  bool empty() const { return rows_.empty(); }

  // The height of the row a rectangle of that height goes in.
  static int rowHeightFor(int height);

private:
  // `gaps` are the row's free stretches, from and to, in order.
  struct Row {
    int top = 0, height = 0;
    std::vector<std::pair<int, int>> gaps;
  };

  bool isEmpty(const Row& row) const;
  Row* rowFor(int width, int height);

  int side_;
  std::vector<Row> rows_;  // from the top, without a gap between them
};

}  // namespace solvane
