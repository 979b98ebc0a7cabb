/*
 * Cuts text into pieces and reads numbers and UTF-8 characters from it. The pieces are views into
 * the caller's text, so they are good only while that text lives. Counting and cutting characters
 * rest on one shared test of a byte.
 */
#include "platform/strings.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace solvane {
namespace {

// A continuation byte has the form 10xxxxxx, so 0x80 to 0xBF are refused.
bool startsCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

}  // namespace

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  for (;;) {
    const std::size_t end = text.find(separator);
    // An empty text gives one empty piece, and "a,,b" gives "a", "" and "b".
    pieces.push_back(text.substr(0, end));
    if (end == std::string_view::npos) return pieces;
    text.remove_prefix(end + 1);
  }
}

std::vector<std::string_view> words(std::string_view text) {
  const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  // Counted first, so that the list is made once.
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) count += !isSpace(text[i]) && (i == 0 || isSpace(text[i - 1]));
  std::vector<std::string_view> found;
  found.reserve(count);
  for (std::size_t start = 0; found.size() < count; ++start) {
    if (isSpace(text[start])) continue;
    std::size_t end = start;
    while (end < text.size() && !isSpace(text[end])) ++end;
    found.push_back(text.substr(start, end - start));
    start = end;
  }
  return found;
}

std::optional<double> parseNumber(std::string_view text) {
  double value = 0;
  const char* last = text.data() + text.size();
  const auto [end, error] = std::from_chars(text.data(), last, value);
  // The number must reach the end, so "1.5x" is refused; "inf" parses but is not finite.
  if (error != std::errc{} || end != last || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::size_t characterCount(std::string_view text) {
  return static_cast<std::size_t>(std::ranges::count_if(text, startsCharacter));
}

std::string_view firstCharacters(std::string_view text, std::size_t count) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Cuts where the character after the last wanted one starts, never inside one.
    if (startsCharacter(text[i]) && count-- == 0) return text.substr(0, i);
  }
  return text;
}

}  // namespace solvane
