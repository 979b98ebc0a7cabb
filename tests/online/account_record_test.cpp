#include "online/account_record.h"

#include <gtest/gtest.h>

#include "platform/web/form.h"

namespace solvane {
namespace {

// What a login sends back for a game: each field of its record under an "x" before its name.
Form replyFor(const Record& rec, const std::string& password) {
  Record copy = rec;
  Form reply{{"systemResult", "2"}};
  for (auto& [name, value] : accountRecord(copy, password)) reply.emplace_back("x" + name, value);
  return reply;
}

// A record is taken only within the ranges that the game reads: what lies beyond would be played as it stands. A
// number beyond the service's 32 bits, or a name that others are not shown, is beyond too.
TEST(AccountRecord, ARestoreTakesOnlyWhatTheGameCanPlay) {
  Record sound;
  giveFirstValues(sound, Layer::account);
  EXPECT_TRUE(isPlayableReply(replyFor(sound, "kelp")));
  EXPECT_TRUE(isPlayableReply(replyFor(sound, std::string(64, 'k'))));

  struct Case {
    std::string key, value;
  };
  for (const auto& [key, value] :
       {Case{"xpats", "1661992960"}, Case{"xpats", "-1"}, Case{"xpats", "11"}, Case{"xnamex", std::string(5000, 'n')},
        Case{"xnamex", std::string(17, 'n')}, Case{"xpassx", std::string(10000, 'p')},
        Case{"xpassx", std::string(65, 'p')}, Case{"xnamex", "\xff"}, Case{"xsquad", "7"}, Case{"xpats", "4294967301"},
        Case{"xgold", "9999999999"}, Case{"xunit1", "4294967297"}, Case{"xc7", "-2147483649"}, Case{"xo30", "1e10"},
        Case{"xaccountx", "1e999"}, Case{"xnamex", "Ann\u202Eevil"}, Case{"xnamex", "\u200B\uFEFF"}}) {
    Form reply = replyFor(sound, "kelp");
    for (auto& [name, text] : reply) {
      if (name == key) text = value;
    }
    EXPECT_FALSE(isPlayableReply(reply)) << key << " " << value.substr(0, 20);
  }
}

// A name saved before names had to show something goes with a transfer as none given, so that the services keep the
// copy, and it comes back as one that the game takes.
TEST(AccountRecord, ANameThatShowsNothingGoesAsNone) {
  Record rec;
  giveFirstValues(rec, Layer::account);
  for (const auto& [name, sent] : std::vector<std::pair<std::string, std::string>>{
           {" ", ""}, {"\u3000\u00A0", ""}, {"\u200B ", ""}, {"", ""}, {"Kai", "Kai"}, {"\u3000Kai", "\u3000Kai"}}) {
    rec.namex = name;
    const Form reply = replyFor(rec, "kelp");
    EXPECT_EQ(*findIn(reply, "xnamex"), sent);
    EXPECT_TRUE(isPlayableReply(reply)) << sent;
  }
}

}  // namespace
}  // namespace solvane
