// The named values that a clip file can use, and the replacing of "{name}" and "{w/2 - 4}" by them.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace solvane {

using NamedValues = std::vector<std::pair<std::string, std::string>>;

class Scope {
public:
  explicit Scope(NamedValues values = {}, const Scope* outer = nullptr) : values_(std::move(values)), outer_(outer) {}

  void define(std::string name, std::string value) { values_.emplace_back(std::move(name), std::move(value)); }

  // The innermost, latest value of that name, or null.
  const std::string* find(std::string_view name) const;

  // The text with every pair of braces replaced. Throws a Mistake for an unknown name or bad arithmetic.
  std::string expand(std::string_view text) const;

private:
  NamedValues values_;
  const Scope* outer_;
};

}  // namespace solvane
