#include "services/checks.h"

#include <gtest/gtest.h>

namespace solvane::services {
namespace {

// What others are shown must read as it was written, and show something: an invisible character may stand beside a
// letter, but not alone, and a mark that turns the text never.
TEST(ShownText, RefusesTurnedTextAndTextThatShowsNothing) {
  struct Case {
    std::string_view text;
    bool shown;
  };
  for (const auto& [text, shown] : {
           Case{"Ann", true},
           Case{"", true},
           Case{"   ", true},
           Case{"Ann\u200B", true},
           Case{"\u00C9l\u00E9a \U0001F334", true},
           Case{"Ann\u202Eevil", false},
           Case{"\u200B", false},
           Case{"\uFEFF\u3164", false},
           Case{"\u200C\u200D\u2060\u00AD", false},
           Case{"\u115F\u1160\uFFA0", false},
           Case{"\U000E0041\U000E007F", false},
           Case{"\uFE0F\U000E0100", false},
           Case{"\u200B\u202E", false},
       }) {
    EXPECT_EQ(isShownText(text, 16), shown) << text;
  }
  EXPECT_FALSE(isInvisible(""));
  EXPECT_FALSE(isInvisible("\xFF\u200B"));  // not text at all, which the other checks refuse
}

TEST(BlankText, IsEmptyOrSpacesAlone) {
  EXPECT_TRUE(isBlank(""));
  EXPECT_TRUE(isBlank("    "));
  EXPECT_FALSE(isBlank(" reef "));
  EXPECT_FALSE(isBlank("\u3000"));
}

}  // namespace
}  // namespace solvane::services
