// Numbers as the player reads them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace solvane {

// "1,234,567". The number is cut toward zero and taken modulo 2^32, and 0 gives the empty text.
std::string addComma(int64_t number);
std::string addComma(double number);
// A text that is not a number counts as 0.
std::string addComma(std::string_view digits);
inline std::string addComma(int number) { return addComma(int64_t{number}); }

// The same, but 0 gives "0".
std::string addCommaOrZero(int64_t number);

// "8.2" for 82, and "8" for 80.
std::string tenthsText(int64_t tenths);
// The same for a number cut toward zero to a tenth: "8.3" for 8.3999. Far-out values are held at a whole number's edge.
std::string cutToTenthsText(double number);

// How full a bar is: from 0 to 1, whatever the two numbers are.
double fractionOf(int64_t part, int64_t whole);

// Rounds down. Stored values are not clamped, so what lies beyond a whole number's range is held at its edge.
int64_t floorToWhole(double number);

}  // namespace solvane
