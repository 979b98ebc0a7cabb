// The named values that a clip file can use, and the replacing of "{name}" and "{w/2 - 4}" by them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace solvane {

using NamedValues = std::vector<std::pair<std::string, std::string>>;

// One of 64 bits, by the first letter and the length of a name: where a set of names lacks the bit, it lacks the name.
inline uint64_t nameBit(std::string_view name) {
  constexpr unsigned bits = 64;
  const std::size_t letter = name.empty() ? 0 : static_cast<unsigned char>(name.front());
  return uint64_t{1} << ((letter * 7 + name.size()) % bits);
}

class Scope {
public:
  explicit Scope(NamedValues values = {}, const Scope* outer = nullptr) : values_(std::move(values)), outer_(outer) {
    for (const auto& value : values_) names_ |= nameBit(value.first);
  }

  void define(std::string name, std::string value) {
    names_ |= nameBit(name);
    values_.emplace_back(std::move(name), std::move(value));
  }

  // The innermost, latest value of that name, or null.
  const std::string* find(std::string_view name) const;

  // The text with every pair of braces replaced. Throws a Mistake for an unknown name or bad arithmetic.
  std::string expand(std::string_view text) const;

private:
  NamedValues values_;
  const Scope* outer_;
  uint64_t names_ = 0;  // the bits of its own names
};

}  // namespace solvane
