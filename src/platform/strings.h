// Small helpers for cutting up and reading text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace solvane {

// The pieces between separators, empty ones included.
std::vector<std::string_view> split(std::string_view text, char separator);

// The pieces between runs of white space.
std::vector<std::string_view> words(std::string_view text);

// The decimal number that the whole text spells, if it does.
std::optional<double> parseNumber(std::string_view text);

// In UTF-8 text: how many characters there are, and the first `count` of them.
std::size_t characterCount(std::string_view text);
std::string_view firstCharacters(std::string_view text, std::size_t count);

}  // namespace solvane
