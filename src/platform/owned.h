// A unique_ptr for an object of a C library: Owned<cairo_t, cairo_destroy>.
#pragma once

#include <memory>

namespace solvane {

template <auto release>
struct Releaser {
  void operator()(auto* object) const { release(object); }
};

template <class T, auto release>
using Owned = std::unique_ptr<T, Releaser<release>>;

}  // namespace solvane
