#include "services/services.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <fmt/core.h>
#include <gtest/gtest.h>

#include "services/protocol.h"

namespace solvane::services {
namespace {

using protocol::accountFields;
using protocol::scoreFields;

// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): the services' clock, which the tests move on
double now = 1'800'000'000;

Options testOptions() {
  return {{765826301}, [] { return now; }, true};
}

Form scoresOf(int64_t idx, const std::string& name, int64_t level, int64_t easyVolleyball = 0) {
  Form form;
  for (const std::string& field : scoreFields()) {
    std::string value = "3";
    if (field == "idx") value = std::to_string(idx);
    if (field == "namex") value = name;
    if (field == "levelnum") value = std::to_string(level);
    if (field == "highscore2") value = std::to_string(easyVolleyball);
    form.emplace_back(field, value);
  }
  return form;
}

Form chatLine(int channel, const std::string& words, int sticker = 1) {
  return {{"namex", "Kai"},          {"chatx", words},
          {"unitx", "62"},           {"skintonex", "3"},
          {"levelnum", "12"},        {"stickerx", std::to_string(sticker)},
          {"accountx", "123456789"}, {"channelx", std::to_string(channel)},
          {"namecolor", "2"},        {"chatcolor", "3"},
          {"bubblecolor", "4"}};
}

Form recordOf(int64_t account, const std::string& password, int64_t gold) {
  Form form;
  for (const std::string& field : accountFields()) {
    std::string value = "1";
    if (field == "accountx") value = std::to_string(account);
    if (field == "passx") value = password;
    if (field == "namex") value = "Mira";
    if (field == "gold") value = std::to_string(gold);
    if (field == "c7") value = "-1";
    form.emplace_back(field, value);
  }
  return form;
}

class ServicesTest : public ::testing::Test {
protected:
  Answer ask(std::string_view path, const Form& form, std::string_view who = "10.0.0.1") {
    return services.answer(path, encodeForm(form), who);
  }
  Form askForm(std::string_view path, const Form& form) {
    const Answer answer = ask(path, form);
    EXPECT_EQ(answer.status, 200);
    return decodeForm(answer.body).value();
  }
  static std::string valueIn(const Form& form, std::string_view key) {
    const std::string* value = findIn(form, key);
    return value ? *value : "(none)";
  }

  Services services{":memory:", testOptions()};
};

TEST_F(ServicesTest, ABoardRanksOnePlayerPerNumberAndSendsOnlyTheRowsItHas) {
  EXPECT_EQ(ask(protocol::fetchBoard, {{"systemCall", "1"}, {"leaderCall", "1"}}).body, "");
  ASSERT_EQ(ask(protocol::submitScores, scoresOf(111111111, "Ann", 40, 7)).status, 200);
  ASSERT_EQ(ask(protocol::submitScores, scoresOf(222222222, "Bo & Co", 90, 2)).status, 200);
  ASSERT_EQ(ask(protocol::submitScores, scoresOf(333333333, "Cyd", 10, 9)).status, 200);
  ASSERT_EQ(ask(protocol::submitScores, scoresOf(111111111, "Ann", 95, 7)).status, 200);  // a later visit

  const Form levels = askForm(protocol::fetchBoard, {{"systemCall", "1"}, {"leaderCall", "1"}});
  EXPECT_EQ(levels.size(), 3 * scoreFields().size());
  EXPECT_EQ(valueIn(levels, "namex0"), "Ann");
  EXPECT_EQ(valueIn(levels, "levelnum0"), "95");
  EXPECT_EQ(valueIn(levels, "namex1"), "Bo & Co");
  EXPECT_EQ(valueIn(levels, "idx2"), "333333333");
  EXPECT_EQ(valueIn(levels, "arena1x0"), "3");
  EXPECT_EQ(valueIn(levels, "highscore20x2"), "3");
  EXPECT_EQ(valueIn(levels, "namex3"), "(none)");

  // Board 7 is volleyball on easy, the second score slot.
  const Form volleyball = askForm(protocol::fetchBoard, {{"systemCall", "1"}, {"leaderCall", "7"}});
  EXPECT_EQ(valueIn(volleyball, "namex0"), "Cyd");
  EXPECT_EQ(valueIn(volleyball, "highscore2x1"), "7");
}

TEST_F(ServicesTest, ATopHundredIsAHundred) {
  for (int i = 0; i < 130; ++i) ask(protocol::submitScores, scoresOf(100000000 + i, "P", 1 + i % 900));
  const Form board = askForm(protocol::fetchBoard, {{"systemCall", "1"}, {"leaderCall", "1"}});
  EXPECT_EQ(board.size(), 100 * scoreFields().size());
  EXPECT_EQ(valueIn(board, "levelnum0"), "130");
  EXPECT_EQ(valueIn(board, "levelnum99"), "31");
}

TEST_F(ServicesTest, ChatChannelsKeepTheirOwnLinesNewestFirstAndBounded) {
  ASSERT_EQ(ask(protocol::postChat, chatLine(2, "first")).status, 200);
  ASSERT_EQ(ask(protocol::postChat, chatLine(2, "")).status, 400);  // no words and no sticker
  ASSERT_EQ(ask(protocol::postChat, chatLine(2, "", 5)).status, 200);
  ASSERT_EQ(ask(protocol::postChat, chatLine(3, "elsewhere ☀")).status, 200);

  const Form two = askForm(protocol::fetchChat, {{"systemCall", "1"}, {"channelCall", "2"}});
  EXPECT_EQ(valueIn(two, "stickerx0"), "5");
  EXPECT_EQ(valueIn(two, "chatx0"), "");
  EXPECT_EQ(valueIn(two, "chatx1"), "first");
  EXPECT_EQ(valueIn(two, "unitx1"), "62");
  EXPECT_EQ(valueIn(two, "accountx1"), "123456789");
  EXPECT_NE(valueIn(two, "timex1"), "(none)");
  EXPECT_EQ(valueIn(two, "chatx2"), "(none)");
  EXPECT_EQ(valueIn(askForm(protocol::fetchChat, {{"systemCall", "1"}, {"channelCall", "3"}}), "chatx0"),
            "elsewhere ☀");

  for (int i = 0; i < keptChatLines + 20; ++i) ask(protocol::postChat, chatLine(4, fmt::format("line {}", i)));
  const Form four = askForm(protocol::fetchChat, {{"systemCall", "1"}, {"channelCall", "4"}});
  EXPECT_EQ(four.size(), protocol::chatRows * protocol::chatRowKeys.size());
  EXPECT_EQ(valueIn(four, "chatx0"), fmt::format("line {}", keptChatLines + 19));
  EXPECT_EQ(valueIn(four, "chatx100"), fmt::format("line {}", keptChatLines + 19 - 100));
}

TEST_F(ServicesTest, EachPasswordOfAnAccountKeepsItsOwnRecord) {
  ASSERT_EQ(ask(protocol::registerAccount, recordOf(555000111, "sea shell", 100)).body, "systemResult=2");
  ASSERT_EQ(ask(protocol::registerAccount, recordOf(555000111, "other", 7)).body, "systemResult=2");
  ASSERT_EQ(ask(protocol::registerAccount, recordOf(555000111, "sea shell", 250)).body, "systemResult=2");

  const auto logIn = [&](const std::string& account, const std::string& password) {
    return askForm(protocol::logIn, {{"systemCall", "checkLogin"}, {"accountx", account}, {"passx", password}});
  };
  const Form first = logIn("555000111", "sea shell");
  EXPECT_EQ(valueIn(first, "systemResult"), "2");
  EXPECT_EQ(valueIn(first, "xgold"), "250");
  EXPECT_EQ(valueIn(first, "xpassx"), "sea shell");
  EXPECT_EQ(valueIn(first, "xnamex"), "Mira");
  EXPECT_EQ(valueIn(first, "xc7"), "-1");
  EXPECT_EQ(valueIn(first, "xxp150"), "1");
  EXPECT_EQ(first.size(), accountFields().size() + 1);
  EXPECT_EQ(valueIn(logIn("555000111", "other"), "xgold"), "7");

  for (const auto& [account, password] :
       {std::pair{"555000111", "Sea shell"}, {"555000112", "sea shell"}, {"555000111", ""}}) {
    const Form refused = logIn(account, password);
    EXPECT_EQ(refused, (Form{{"systemResult", "3"}})) << account << " " << password;
  }
}

TEST_F(ServicesTest, PasswordsAreKeptOnlyAsArgon2idHashes) {
  const auto file = std::filesystem::temp_directory_path() / fmt::format("solvane-hash-{}.sqlite", getpid());
  {
    Services kept(file, testOptions());
    ASSERT_EQ(kept.answer(protocol::registerAccount, encodeForm(recordOf(555000111, "tidepool-secret", 1)), "a").status,
              200);
  }
  std::stringstream bytes;
  for (const auto& part : std::filesystem::directory_iterator(file.parent_path())) {
    if (part.path().string().starts_with(file.string())) bytes << std::ifstream(part.path(), std::ios::binary).rdbuf();
  }
  EXPECT_EQ(bytes.str().find("tidepool-secret"), std::string::npos);
  EXPECT_NE(bytes.str().find("$argon2id$"), std::string::npos);
  {
    Services reopened(file, testOptions());  // and it is all still there
    const Answer login = reopened.answer(
        protocol::logIn,
        encodeForm({{"systemCall", "checkLogin"}, {"accountx", "555000111"}, {"passx", "tidepool-secret"}}), "a");
    EXPECT_TRUE(login.body.starts_with("systemResult=2&xpassx=tidepool-secret"));
  }
  for (const char* end : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + end);
}

TEST_F(ServicesTest, ACodeGrantsAsOftenAsItMayAndTheGamesOwnNever) {
  EXPECT_FALSE(services.addCode({765826301, 5, 1, 1, 1, 1}));
  ASSERT_TRUE(services.addCode({424242424, 2, 30, 500, 1, 0}));
  const Form redeem{{"systemCall", "checkLogin"}, {"promocode", "424242424"}};
  for (int use = 0; use < 2; ++use) {
    EXPECT_EQ(ask(protocol::redeemCode, redeem).body, "systemResult=2&xgems=30&xshells=500&xtickets=1&xtickets2=0");
  }
  EXPECT_EQ(ask(protocol::redeemCode, redeem).body, "systemResult=3");
  EXPECT_EQ(ask(protocol::redeemCode, {{"systemCall", "checkLogin"}, {"promocode", "765826301"}}).body,
            "systemResult=3");
}

TEST_F(ServicesTest, FailuresAreThrottledByAddressAfterABurstOfTwenty) {
  const Form wrong{{"systemCall", "checkLogin"}, {"accountx", "555000111"}, {"passx", "guess"}};
  for (int i = 0; i < 20; ++i) EXPECT_EQ(ask(protocol::logIn, wrong, "10.0.0.9").status, 200) << i;
  EXPECT_EQ(ask(protocol::logIn, wrong, "10.0.0.9").status, 429);
  EXPECT_EQ(ask(protocol::logIn, wrong, "10.0.0.10").status, 200);  // another address
  now += 60;
  EXPECT_EQ(ask(protocol::logIn, wrong, "10.0.0.9").status, 200);

  for (int i = 0; i < 20; ++i) ask(protocol::registerAccount, recordOf(555000200 + i, "p", 1), "10.0.0.11");
  EXPECT_EQ(ask(protocol::registerAccount, recordOf(555000300, "p", 1), "10.0.0.11").status, 429);
}

// Each must be refused with a 4xx, and leave nothing behind.
TEST_F(ServicesTest, BadInputIsRefusedAndStoresNothing) {
  const auto with = [](Form form, const std::string& field, const std::string& value) {
    for (auto& [name, old] : form) {
      if (name == field) old = value;
    }
    return form;
  };
  const auto without = [](Form form, const std::string& field) {
    std::erase_if(form, [&](const auto& pair) { return pair.first == field; });
    return form;
  };
  const auto twice = [](Form form, const std::string& field) {
    form.emplace_back(field, "1");
    return form;
  };
  const Form scores = scoresOf(111111111, "Ann", 5), line = chatLine(1, "hi"), record = recordOf(555000111, "pw", 1);
  const std::vector<std::pair<std::string_view, Form>> refused{
      {protocol::submitScores, with(scores, "idx", "12")},
      {protocol::submitScores, with(scores, "levelnum", "901")},
      {protocol::submitScores, with(scores, "unitx", "1")},
      {protocol::submitScores, with(scores, "totalpulls", "-1")},
      {protocol::submitScores, with(scores, "totalpulls", "1e3")},
      {protocol::submitScores, with(scores, "totalpulls", "99999999999")},
      {protocol::submitScores, with(scores, "namex", "seventeen letters")},
      {protocol::submitScores, with(scores, "namex", "bad\xC3")},
      {protocol::submitScores, with(scores, "namex", "tab\there")},
      {protocol::submitScores, without(scores, "totalstats")},
      {protocol::submitScores, twice(scores, "idx")},
      {protocol::submitScores, twice(scores, "extra")},
      {protocol::postChat, with(line, "chatx", std::string(101, 'a'))},
      {protocol::postChat, with(line, "chatx", "\xED\xA0\x80")},  // a surrogate
      {protocol::postChat, with(line, "channelx", "6")},
      {protocol::postChat, with(line, "stickerx", "28")},
      {protocol::postChat, with(line, "namecolor", "0")},
      {protocol::postChat, without(line, "bubblecolor")},
      {protocol::registerAccount, with(record, "passx", std::string(65, 'p'))},
      {protocol::registerAccount, with(record, "squad", "7")},
      {protocol::registerAccount, with(record, "unit30", "151")},
      {protocol::registerAccount, with(record, "decor6", "0")},
      {protocol::registerAccount, with(record, "tutorial", "3")},
      {protocol::registerAccount, with(record, "accountx", "12")},
      {protocol::registerAccount, with(record, "gold", "2147483648")},
      {protocol::registerAccount, without(record, "o30")},
      {protocol::fetchBoard, {{"systemCall", "1"}, {"leaderCall", "26"}}},
      {protocol::fetchChat, {{"systemCall", "2"}, {"channelCall", "1"}}},
  };
  for (const auto& [path, form] : refused) {
    const Answer answer = ask(path, form);
    EXPECT_GE(answer.status, 400) << path << " " << encodeForm(form).substr(0, 80);
    EXPECT_LT(answer.status, 500);
  }
  for (const std::string_view body : {"a", "a=%G1", "a=%2", "=&&"}) {
    EXPECT_EQ(services.answer(protocol::postChat, body, "x").status, 400) << body;
  }
  EXPECT_EQ(ask("/data/other.php", {}).status, 404);
  EXPECT_EQ(ask(protocol::fetchBoard, {{"systemCall", "1"}, {"leaderCall", "1"}}).body, "");
  EXPECT_EQ(ask(protocol::fetchChat, {{"systemCall", "1"}, {"channelCall", "1"}}).body, "");
  EXPECT_EQ(ask(protocol::logIn, {{"systemCall", "checkLogin"}, {"accountx", "555000111"}, {"passx", "pw"}}).body,
            "systemResult=3");
}

}  // namespace
}  // namespace solvane::services
