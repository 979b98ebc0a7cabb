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

// A record is taken only within the ranges that the game reads: what lies beyond would be played as it stands.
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
        Case{"xpassx", std::string(65, 'p')}, Case{"xnamex", "\xff"}, Case{"xsquad", "7"}}) {
    Form reply = replyFor(sound, "kelp");
    for (auto& [name, text] : reply) {
      if (name == key) text = value;
    }
    EXPECT_FALSE(isPlayableReply(reply)) << key << " " << value.substr(0, 20);
  }
}

}  // namespace
}  // namespace solvane
