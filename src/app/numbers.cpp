#include "app/numbers.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/core.h>

#include "platform/strings.h"

namespace solvane {

// Written from the right, a digit at a time: the top bar alone writes four of these every frame. What is written is
// the number's low 32 bits, taken as unsigned, so that 2^32 + 5 is 5 and -1 is 4,294,967,295.
std::string addComma(int64_t number) {
  std::array<char, 16> text{};  // the largest, 4,294,967,295, takes 13
  auto* at = text.end();
  int digits = 0;
  for (auto left = static_cast<uint32_t>(number); left > 0; left /= 10, ++digits) {
    if (digits > 0 && digits % 3 == 0) *--at = ',';
    *--at = static_cast<char>('0' + left % 10);
  }
  return {at, text.end()};
}

std::string addComma(double number) {
  return addComma(std::isfinite(number) ? static_cast<int64_t>(std::fmod(number, 0x1p32)) : 0);
}

std::string addComma(std::string_view digits) { return addComma(parseNumber(digits).value_or(0)); }

std::string addCommaOrZero(int64_t number) { return number == 0 ? "0" : addComma(number); }

std::string tenthsText(int64_t tenths) { return fmt::format("{}", static_cast<double>(tenths) / 10); }

std::string cutToTenthsText(double number) {
  const double tenths = std::isnan(number) ? 0 : std::clamp(std::trunc(number * 10), -0x1p62, 0x1p62);
  return tenthsText(static_cast<int64_t>(tenths));
}

double fractionOf(int64_t part, int64_t whole) {
  return whole > 0 ? std::clamp(static_cast<double>(part) / static_cast<double>(whole), 0.0, 1.0) : 0;
}

int64_t floorToWhole(double number) {
  return std::isnan(number) ? 0 : static_cast<int64_t>(std::clamp(std::floor(number), -0x1p62, 0x1p62));
}

}  // namespace solvane
