#include "online/received.h"

#include <gtest/gtest.h>

namespace solvane {
namespace {

// A reply's number is read as a person would read it, cut toward zero; one beyond the service's 32 bits is out of
// range rather than another number, however it is written.
TEST(AccountWhole, ReadsDecimalsAndRefusesWhatPassesThirtyTwoBits) {
  struct Case {
    std::string_view text;
    std::optional<int32_t> read;
  };
  for (const auto& [text, read] : {
           Case{"777", 777},
           Case{"12.9", 12},
           Case{"-0.5", 0},
           Case{" 42\t", 42},
           Case{"1.5e3", 1500},
           Case{"", 0},
           Case{"kelp", 0},
           Case{"0x10", 0},
           Case{"inf", 0},
           Case{"2147483647", 2147483647},
           Case{"2147483647.9", 2147483647},
           Case{"-2147483648.9", -2147483648},
           Case{"2147483648", std::nullopt},
           Case{"-2147483649", std::nullopt},
           Case{"4294967301", std::nullopt},
           Case{"9999999999", std::nullopt},
           Case{"1e10", std::nullopt},
           Case{"1e999", std::nullopt},
           Case{"-1e999", std::nullopt},
           Case{"99999999999999999999999999", std::nullopt},
       }) {
    EXPECT_EQ(accountWhole(text), read) << text;
  }
  EXPECT_EQ(accountWhole(Form{{"xgold", "5"}}, "xpats"), 0);
}

}  // namespace
}  // namespace solvane
