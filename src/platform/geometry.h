// Points, rectangles, transforms and colours, in stage units: x runs right, y down, angles are degrees clockwise.
#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>

namespace solvane {

inline constexpr double stageWidth = 480;
inline constexpr double stageHeight = 800;

constexpr double radians(double degrees) { return degrees * std::numbers::pi / 180; }

struct Point {
  double x = 0, y = 0;
};

struct Rect {
  double left = 0, top = 0, right = 0, bottom = 0;

  static constexpr Rect centred(double width, double height) {
    return {-width / 2, -height / 2, width / 2, height / 2};
  }

  double width() const { return right - left; }
  double height() const { return bottom - top; }
  bool empty() const { return !(right > left && bottom > top); }
  bool contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  bool overlaps(const Rect& other) const { return !clippedTo(other).empty(); }

  Rect clippedTo(const Rect& other) const {
    return {std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
            std::min(bottom, other.bottom)};
  }

  Rect joinedWith(const Rect& other) const {
    if (empty()) return other;
    if (other.empty()) return *this;
    return {std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
            std::max(bottom, other.bottom)};
  }
};

inline constexpr Rect stageRect{0, 0, stageWidth, stageHeight};

// An affine transform: (x, y) goes to (a x + c y + tx, b x + d y + ty).
struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  Point operator*(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }

  Matrix operator*(const Matrix& inner) const {
    const Point origin = *this * Point{inner.tx, inner.ty};
    return {a * inner.a + c * inner.b,
            b * inner.a + d * inner.b,
            a * inner.c + c * inner.d,
            b * inner.c + d * inner.d,
            origin.x,
            origin.y};
  }

  // The upright box around the transformed rectangle.
  Rect operator*(const Rect& r) const {
    if (r.empty()) return {};
    const Point p = *this * Point{r.left, r.top}, q = *this * Point{r.right, r.top};
    const Point s = *this * Point{r.left, r.bottom}, t = *this * Point{r.right, r.bottom};
    return {std::min({p.x, q.x, s.x, t.x}), std::min({p.y, q.y, s.y, t.y}), std::max({p.x, q.x, s.x, t.x}),
            std::max({p.y, q.y, s.y, t.y})};
  }

  // What takes its results back where they came from. Where it flattens everything, none: all goes nowhere.
  Matrix inverse() const {
    const double det = a * d - b * c;
    if (det == 0) return {NAN, NAN, NAN, NAN, NAN, NAN};
    return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
  }

  // The point that goes to `p`. Where the transform flattens everything, it lies in no rectangle.
  Point undo(Point p) const {
    const double det = a * d - b * c, x = p.x - tx, y = p.y - ty;
    if (det == 0) return {NAN, NAN};
    return {(d * x - c * y) / det, (a * y - b * x) / det};
  }
};

// Where something stands in its parent: scaled, then turned by `r`, then moved.
struct Pose {
  double x = 0, y = 0, r = 0, sx = 1, sy = 1, alpha = 1;

  Matrix matrix() const {
    if (r == 0) return {sx, 0, 0, sy, x, y};
    const double cos = std::cos(radians(r)), sin = std::sin(radians(r));
    return {cos * sx, sin * sx, -sin * sy, cos * sy, x, y};
  }
};

// Red, green and blue from 0 to 1.
struct Colour {
  double r = 0, g = 0, b = 0;

  Colour mixedWith(Colour other, double amount) const {
    return {std::lerp(r, other.r, amount), std::lerp(g, other.g, amount), std::lerp(b, other.b, amount)};
  }
  bool operator==(const Colour&) const = default;
};

// A colour mixed into whatever is drawn: at an amount of 1 only the silhouette is left.
struct Tint {
  Colour colour;
  double amount = 0;
};

}  // namespace solvane
