/*
 * Checks the splitting of text into words and into named values with tables of small inputs, edge
 * cases such as empty text included.
 */
#include "platform/strings.h"

#include <gtest/gtest.h>

#include "platform/assets/asset_error.h"
#include "platform/assets/element.h"

namespace solvane {
namespace {

using Words = std::vector<std::string_view>;

TEST(Strings, WordsAreWhatLiesBetweenRunsOfWhiteSpace) {
  const std::pair<std::string_view, Words> cases[] = {
      {"", {}},
      {" \t\r\n ", {}},
      {"one", {"one"}},
      {"  one", {"one"}},
      {"one  ", {"one"}},
      {"one two", {"one", "two"}},
      {"\tone\n\ntwo\r\nthree ", {"one", "two", "three"}},
      {"a b c d e f g h i j", {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(words(text), expected) << '"' << text << '"';
}

TEST(Strings, PairsHaveExactlyOneSeparator) {
  // Either side of the separator may be empty: "x:" gives an empty value and ":y" an empty name.
  EXPECT_EQ(toPairs(" hair:#ff8a5c  main:@stripes x: :y", ':'),
            (NamedValues{{"hair", "#ff8a5c"}, {"main", "@stripes"}, {"x", ""}, {"", "y"}}));
  EXPECT_TRUE(toPairs("", '=').empty());
  // No separator, two separators, and a good pair followed by a word with none.
  for (const std::string_view wrong : {"a", "a=b=c", "a=b c"}) EXPECT_THROW(toPairs(wrong, '='), Mistake) << wrong;
}

}  // namespace
}  // namespace solvane
