// A numbered series of fields, such as c1 to c150.
#pragma once

#include <array>
#include <cstdint>

namespace solvane {

// Stored and received values become indexes, so one out of range is harmless: it reads as nothing (0, or the empty
// text), and what is written to it is dropped.
template <class T, int First, int Last>
class Family {
public:
  constexpr bool has(int64_t index) const { return index >= First && index <= Last; }

  const T& operator[](int64_t index) const {
    static const T nothing{};
    return has(index) ? members_[static_cast<std::size_t>(index - First)] : nothing;
  }

  T& operator[](int64_t index) {
    if (has(index)) return members_[static_cast<std::size_t>(index - First)];
    return bin_ = T{};
  }

  void fill(const T& value) { members_.fill(value); }
  auto begin() const { return members_.begin(); }
  auto end() const { return members_.end(); }

private:
  std::array<T, Last - First + 1> members_{};
  T bin_{};
};

}  // namespace solvane
