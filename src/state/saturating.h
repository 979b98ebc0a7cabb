// Sums and products of stored values. The store keeps whatever it is given, so a balance, a counter or a meter may
// stand anywhere in a whole number's range; a sum that would pass either edge stops at it, rather than wrapping round
// to the other side. Within the range the results are the plain ones.
#pragma once

#include <cstdint>
#include <limits>

namespace solvane {

inline constexpr int64_t mostWhole = std::numeric_limits<int64_t>::max();
inline constexpr int64_t leastWhole = std::numeric_limits<int64_t>::min();

// Taken from the left: saturatingSum(a, b, c) is saturatingSum(saturatingSum(a, b), c).
template <class... More>
constexpr int64_t saturatingSum(int64_t a, int64_t b, More... more) {
  int64_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) sum = b > 0 ? mostWhole : leastWhole;
  if constexpr (sizeof...(more) == 0) {
    return sum;
  } else {
    return saturatingSum(sum, more...);
  }
}

constexpr int64_t saturatingDifference(int64_t a, int64_t b) {
  int64_t difference = 0;
  if (__builtin_sub_overflow(a, b, &difference)) return b < 0 ? mostWhole : leastWhole;
  return difference;
}

constexpr int64_t saturatingProduct(int64_t a, int64_t b) {
  int64_t product = 0;
  if (__builtin_mul_overflow(a, b, &product)) return (a < 0) == (b < 0) ? mostWhole : leastWhole;
  return product;
}

// A payment, a reward or a count, in place.
constexpr void addTo(int64_t& total, int64_t amount) { total = saturatingSum(total, amount); }
constexpr void takeFrom(int64_t& total, int64_t amount) { total = saturatingDifference(total, amount); }

// The members of a family, or any run of whole numbers, added up.
constexpr int64_t saturatingTotal(const auto& numbers) {
  int64_t total = 0;
  for (const int64_t number : numbers) addTo(total, number);
  return total;
}

}  // namespace solvane
