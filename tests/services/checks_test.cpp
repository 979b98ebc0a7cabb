#include "services/checks.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace solvane::services {
namespace {

// The UTF-8 of one character.
std::string utf8(uint32_t point) {
  std::string text;
  if (point < 0x80) {
    text += static_cast<char>(point);
  } else if (point < 0x800) {
    text += static_cast<char>(0xC0 | point >> 6);
    text += static_cast<char>(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    text += static_cast<char>(0xE0 | point >> 12);
    text += static_cast<char>(0x80 | (point >> 6 & 0x3F));
    text += static_cast<char>(0x80 | (point & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | point >> 18);
    text += static_cast<char>(0x80 | (point >> 12 & 0x3F));
    text += static_cast<char>(0x80 | (point >> 6 & 0x3F));
    text += static_cast<char>(0x80 | (point & 0x3F));
  }
  return text;
}

bool isControl(uint32_t point) {
  return point < 0x20 || (point >= 0x7F && point < 0xA0) || point == 0x2028 || point == 0x2029;
}

// What others are shown must read as it was written, and show something: a character that shows nothing may stand
// beside a letter, but not alone or among others like it, and a mark that turns the text never.
TEST(ShownText, RefusesTurnedTextAndTextThatShowsNothing) {
  struct Case {
    std::string text;
    bool shown;
  };
  for (const auto& [text, shown] : {
           Case{"Ann", true},
           Case{"", true},
           Case{"Ann\u200B", true},
           Case{" Ann ", true},
           Case{"\u00C9l\u00E9a \U0001F334", true},
           Case{"\u3000\u00C9l\u00E9a\u00A0\U0001F334", true},
           Case{"e\u0301", true},
           Case{"\u2800\u2801", true},  // a Braille pattern of one dot beside the blank one
           Case{"\u1100\u1160", true},  // a Hangul initial with the vowel filler
           Case{"\u093E", true},        // a mark that takes room of its own
           Case{"Ann\u202Eevil", false},
           Case{"\u200B\u202E", false},
           Case{" ", false},
           Case{std::string(16, ' '), false},
           Case{"\u200B", false},
           Case{"\u200B ", false},
           Case{"\u00A0\u00A0", false},
           Case{"\u202F\u205F\u2800\u3000", false},
           Case{"\uFEFF\u3164", false},
           Case{"\u200C\u200D\u2060\u00AD", false},
           Case{"\u115F\u1160\uFFA0", false},
           Case{"\U000E0041\U000E007F", false},
           Case{"\uFE0F\U000E0100", false},
           Case{"\u0301\u20DD", false},  // marks with nothing to mark
       }) {
    EXPECT_EQ(isShownText(text, 16), shown) << text;
  }
  EXPECT_FALSE(isInvisible(""));
  EXPECT_FALSE(isInvisible("\xFF\u200B"));  // not text at all, which the other checks refuse
}

// Every character that the standard calls white space or ignorable, and those drawn blank, shows nothing alone: the
// character classes must not miss one of them.
TEST(ShownText, NoSpaceOrIgnorableCharacterShowsAlone) {
  struct Range {
    uint32_t first, last;
  };
  const Range blanks[] = {
      // White space
      {0x0009, 0x000D},
      {0x0020, 0x0020},
      {0x0085, 0x0085},
      {0x00A0, 0x00A0},
      {0x1680, 0x1680},
      {0x2000, 0x200A},
      {0x2028, 0x2029},
      {0x202F, 0x202F},
      {0x205F, 0x205F},
      {0x3000, 0x3000},
      // Ignorable, those kept for characters to come among them
      {0x00AD, 0x00AD},
      {0x034F, 0x034F},
      {0x061C, 0x061C},
      {0x115F, 0x1160},
      {0x17B4, 0x17B5},
      {0x180B, 0x180F},
      {0x200B, 0x200F},
      {0x202A, 0x202E},
      {0x2060, 0x206F},
      {0x3164, 0x3164},
      {0xFE00, 0xFE0F},
      {0xFEFF, 0xFEFF},
      {0xFFA0, 0xFFA0},
      {0xFFF0, 0xFFF8},
      {0x1BCA0, 0x1BCA3},
      {0x1D173, 0x1D17A},
      {0xE0000, 0xE0FFF},
      // Drawn blank
      {0x2800, 0x2800},
      {0x1D159, 0x1D159},
  };
  for (const auto [first, last] : blanks) {
    for (uint32_t point = first; point <= last; ++point) {
      EXPECT_TRUE(isInvisible(utf8(point))) << std::hex << point;
      EXPECT_TRUE(isInvisible(utf8(point) + " " + utf8(point))) << std::hex << point;
    }
  }
}

// Names as players write them, in many scripts, with the joiners and selectors that they need.
TEST(ShownText, TakesNamesInEveryScript) {
  for (const char* name : {
           "\u5C71\u7530\u82B1\u5B50",                    // CJK
           "\u3055\u304F\u3089",                          // kana
           "\uD55C\uAE00",                                // Hangul syllables
           "\u0645\u200C\u0646",                          // Arabic, a non-joiner between letters
           "\u0644\u200D",                                // Arabic, a joiner after a letter
           "\u05E9\u05C1\u05B8\u05DC\u05D5\u05B9\u05DD",  // Hebrew with points
           "\u0928\u092E\u0938\u094D\u0924\u0947",        // Devanagari with a conjunct
           "\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35",        // Thai
           "\u1828\u180B\u1820",                          // Mongolian, a selector after a letter
           "\u2764\uFE0F",                                // an emoji with its selector
           "\U0001F469\u200D\U0001F4BB",                  // an emoji sequence joined
           "\U0001F3F3\uFE0F\u200D\U0001F308",            // a flag of a sequence
           "\U0001F1EF\U0001F1F5",                        // a flag of two letters
           "1\uFE0F\u20E3",                               // a keycap
           "\U0001F44B\U0001F3FD",                        // a hand with a skin tone
       }) {
    EXPECT_TRUE(isShownText(name, 16)) << name;
  }
}

// Beside a letter, every character is taken but those that turn the text and the controls: what shows nothing alone
// does no harm there. Through every character, in front and behind.
TEST(ShownText, TakesAnyCharacterBesideALetter) {
  for (uint32_t point = 0; point <= 0x10FFFF; ++point) {
    if (point >= 0xD800 && point <= 0xDFFF) continue;
    const std::string character = utf8(point);
    const bool turning = point == 0x061C || point == 0x200E || point == 0x200F ||
                         (point >= 0x202A && point <= 0x202E) || (point >= 0x2066 && point <= 0x2069);
    const bool taken = !isControl(point) && !turning;
    ASSERT_EQ(isShownText("A" + character, 16), taken) << std::hex << point;
    ASSERT_EQ(isShownText(character + "A", 16), taken) << std::hex << point;
  }
}

// A password must show something, and be text that the services keep: the game asks the same before a transfer.
TEST(BlankText, APasswordShowsSomething) {
  EXPECT_TRUE(isBlank(""));
  EXPECT_TRUE(isBlank("    "));
  EXPECT_TRUE(isBlank("\u3000"));
  EXPECT_FALSE(isBlank(" reef "));
  struct Case {
    std::string text;
    bool taken;
  };
  for (const auto& [text, taken] : {
           Case{"reef", true},
           Case{" reef ", true},
           Case{"\u00A0r", true},
           Case{"\u5BC6", true},
           Case{std::string(64, 'p'), true},
           Case{std::string(65, 'p'), false},
           Case{"", false},
           Case{"   ", false},
           Case{"\u3000", false},
           Case{"\u00A0\u00A0", false},
           Case{"\u2028", false},
           Case{"\u0085", false},
           Case{"reef\u0085", false},  // the services keep no control character
           Case{"\u200B\u2060", false},
           Case{"\xFF", false},
       }) {
    EXPECT_EQ(isPassword(text), taken) << text;
  }
}

}  // namespace
}  // namespace solvane::services
