/*
 * Turns texts from a reply into whole numbers, frame numbers and plain strings. The numeric
 * readers all rest on decimalIn, which gives nothing for a text that is no number and an infinity
 * for one too large. Each caller then settles those two cases in its own way.
 */
#include "online/received.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace solvane {

namespace {

// A decimal number, of any size: one too large for a double is an infinity.
std::optional<double> decimalIn(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  if (text.empty()) return 0.0;
  // strtod needs a terminated string, which a string_view does not promise.
  const std::string copy(text);
  char* end = nullptr;
  const double value = std::strtod(copy.c_str(), &end);
  // No hexadecimal, infinities or NaNs: only what a person would call a decimal number.
  if (end != copy.c_str() + copy.size() || copy.find_first_of("xXnN") != std::string::npos) return std::nullopt;
  return value;
}

}  // namespace

std::optional<double> numberIn(std::string_view text) {
  const std::optional<double> value = decimalIn(text);
  return value && std::isfinite(*value) ? value : std::nullopt;
}

std::optional<int32_t> accountWhole(std::string_view text) {
  const std::optional<double> value = decimalIn(text);
  if (!value) return 0;
  // Cutting comes before the range check, so 2147483647.9 passes as 2147483647, while 2147483648
  // or an infinity gives nothing.
  const double cut = std::trunc(*value);
  if (cut < std::numeric_limits<int32_t>::min() || cut > std::numeric_limits<int32_t>::max()) return std::nullopt;
  return static_cast<int32_t>(cut);
}

std::optional<int32_t> accountWhole(const Form& reply, std::string_view key) {
  const std::string* value = findIn(reply, key);
  return value ? accountWhole(*value) : 0;
}

int64_t frameOf(std::string_view text) {
  const std::optional<double> value = numberIn(text);
  // "12.9" gives 12; "0", "-3" and "1000000" give 1. The bounds also keep the cast within range.
  return value && *value >= 1 && *value < 1e6 ? static_cast<int64_t>(*value) : 1;
}

std::string valueOr(const Form& reply, std::string_view key, std::string_view otherwise) {
  const std::string* value = findIn(reply, key);
  return value ? *value : std::string(otherwise);
}

}  // namespace solvane
