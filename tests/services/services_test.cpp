/*
 * Encoded forms are sent to a Services object by path, and its status, its reply and what later
 * requests read back are checked. The ServicesTest cases share a fixture with a database in
 * memory, while the KeptAccounts cases use files, so that they can close the services, alter the
 * database or its key, and start again. Time is the global now, which stands still until a test
 * moves it; the allowances for restores and transfers recover only then. The hashings counter
 * shows how a copy was found: no hash means by its tag, one or more means by its password hash.
 */
#include "services/services.h"

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <thread>

#include <fmt/core.h>
#include <gtest/gtest.h>
#include <sodium.h>

#include "services/database.h"
#include "services/protocol.h"

namespace solvane::services {
namespace {

using protocol::accountFields;
using protocol::scoreFields;

// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): the services' clock, which the tests move on
double now = 1'800'000'000;

// The clock reads now at each call, so moving it on also affects services that are already
// running. The number in the list is a code of the game's own, which addCode refuses and a
// redemption never grants.
Options testOptions() {
  return {{765826301}, [] { return now; }, true};
}

// Fills every field the protocol lists, so a form stays complete when fields are added there. The
// value "3" is accepted in all the fields not set here; highscore2 is the one that board 7 ranks
// by.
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

// Sticker 1 stands for no sticker, so empty words with the default are refused, while empty words
// with sticker 5 are a valid line. Keep namex first: the test of blank names overwrites line[0].
Form chatLine(int channel, const std::string& words, int sticker = 1) {
  return {{"namex", "Kai"},          {"chatx", words},
          {"unitx", "62"},           {"skintonex", "3"},
          {"levelnum", "12"},        {"stickerx", std::to_string(sticker)},
          {"accountx", "123456789"}, {"channelx", std::to_string(channel)},
          {"namecolor", "2"},        {"chatcolor", "3"},
          {"bubblecolor", "4"}};
}

// A complete account record in which "1" is acceptable wherever nothing else is set. The -1 in c7
// shows that a negative value survives being stored and restored.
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

// The UTF-8 of one character beyond U+07FF.
std::string utf8(uint32_t point) {
  // Three bytes: U+200B gives E2 80 8B. A point below U+0800 would come out in an overlong form,
  // which is not valid UTF-8, so the tests write such characters as literals instead.
  if (point < 0x10000) {
    return {static_cast<char>(0xE0 | point >> 12), static_cast<char>(0x80 | (point >> 6 & 0x3F)),
            static_cast<char>(0x80 | (point & 0x3F))};
  }
  // Four bytes: U+1BCA0 gives F0 9B B2 A0.
  return {static_cast<char>(0xF0 | point >> 18), static_cast<char>(0x80 | (point >> 12 & 0x3F)),
          static_cast<char>(0x80 | (point >> 6 & 0x3F)), static_cast<char>(0x80 | (point & 0x3F))};
}

// Each test gets its own instance, and so an empty database and fresh allowances. The clock is not
// reset between tests, but carries on from where the last one left it.
class ServicesTest : public ::testing::Test {
protected:
  Answer ask(std::string_view path, const Form& form, std::string_view who = "10.0.0.1") {
    return services.answer(path, encodeForm(form), who);
  }
  // For requests that must succeed: a body that does not decode makes value() throw, which ends
  // the test.
  Form askForm(std::string_view path, const Form& form) {
    const Answer answer = ask(path, form);
    EXPECT_EQ(answer.status, 200);
    return decodeForm(answer.body).value();
  }
  // Tells a missing key, "(none)", from one sent with an empty value, "". Several tests depend on
  // the difference.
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
  // The second submission under 111111111 replaces the first, which puts Ann's 95 ahead of the 90
  // and leaves three rows, not four.
  ASSERT_EQ(ask(protocol::submitScores, scoresOf(111111111, "Ann", 95, 7)).status, 200);  // a later visit

  const Form levels = askForm(protocol::fetchBoard, {{"systemCall", "1"}, {"leaderCall", "1"}});
  // A reply names each value by its field and row. Where the field ends in a digit an x stands
  // between them, so highscore2 in row 1 is highscore2x1, which cannot be taken for another
  // numbered field.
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
  // The scores for this board are 7, 2 and 9, so Cyd comes first and Ann's 7 is in row 1, an order
  // unlike that of the levels.
  EXPECT_EQ(valueIn(volleyball, "namex0"), "Cyd");
  EXPECT_EQ(valueIn(volleyball, "highscore2x1"), "7");
}

TEST_F(ServicesTest, ATopHundredIsAHundred) {
  // The levels run from 1 to 130 without a tie, so the order is certain: row 0 holds 130 and row
  // 99 holds 31, and the thirty lowest are left out.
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
  // Row 0 is the newest line, the sticker without words. The refused line in between took no row,
  // so "first" follows directly in row 1.
  EXPECT_EQ(valueIn(two, "stickerx0"), "5");
  EXPECT_EQ(valueIn(two, "chatx0"), "");
  EXPECT_EQ(valueIn(two, "chatx1"), "first");
  EXPECT_EQ(valueIn(two, "unitx1"), "62");
  EXPECT_EQ(valueIn(two, "accountx1"), "123456789");
  // The posted form has no time in it; the services add timex themselves.
  EXPECT_NE(valueIn(two, "timex1"), "(none)");
  EXPECT_EQ(valueIn(two, "chatx2"), "(none)");
  EXPECT_EQ(valueIn(askForm(protocol::fetchChat, {{"systemCall", "1"}, {"channelCall", "3"}}), "chatx0"),
            "elsewhere ☀");

  // Posts twenty lines more than are kept, numbered from 0, so the newest is keptChatLines + 19
  // and row 100 is the one a hundred lines older. The reply is bounded by chatRows, whatever the
  // number kept.
  for (int i = 0; i < keptChatLines + 20; ++i) ask(protocol::postChat, chatLine(4, fmt::format("line {}", i)));
  const Form four = askForm(protocol::fetchChat, {{"systemCall", "1"}, {"channelCall", "4"}});
  EXPECT_EQ(four.size(), protocol::chatRows * protocol::chatRowKeys.size());
  EXPECT_EQ(valueIn(four, "chatx0"), fmt::format("line {}", keptChatLines + 19));
  EXPECT_EQ(valueIn(four, "chatx100"), fmt::format("line {}", keptChatLines + 19 - 100));
}

// A record belongs to a number and a password together. The third transfer repeats the first pair
// and replaces its gold of 100 with 250, while the record under "other" keeps its 7.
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
  // Restored fields carry an x in front of their names, so xp150 comes back as xxp150. The one
  // field beyond the record's own is systemResult.
  EXPECT_EQ(valueIn(first, "xxp150"), "1");
  EXPECT_EQ(first.size(), accountFields().size() + 1);
  EXPECT_EQ(valueIn(logIn("555000111", "other"), "xgold"), "7");

  // A password in the wrong case, a number without records and an empty password all get exactly
  // the same reply, so it does not tell which part was wrong.
  for (const auto& [account, password] :
       {std::pair{"555000111", "Sea shell"}, {"555000112", "sea shell"}, {"555000111", ""}}) {
    const Form refused = logIn(account, password);
    EXPECT_EQ(refused, (Form{{"systemResult", "3"}})) << account << " " << password;
  }
}

TEST_F(ServicesTest, PasswordsAreKeptOnlyAsArgon2idHashes) {
  // The process id in the name keeps test runs going on at the same time out of each other's
  // files.
  const auto file = std::filesystem::temp_directory_path() / fmt::format("solvane-hash-{}.sqlite", getpid());
  {
    Services kept(file, testOptions());
    ASSERT_EQ(kept.answer(protocol::registerAccount, encodeForm(recordOf(555000111, "tidepool-secret", 1)), "a").status,
              200);
  }
  std::stringstream bytes;
  // SQLite may keep recent pages in a -wal file beside the database, so every file whose path
  // starts with the database's is searched, not only the main one.
  for (const auto& part : std::filesystem::directory_iterator(file.parent_path())) {
    if (part.path().string().starts_with(file.string())) bytes << std::ifstream(part.path(), std::ios::binary).rdbuf();
  }
  EXPECT_EQ(bytes.str().find("tidepool-secret"), std::string::npos);
  EXPECT_NE(bytes.str().find("$argon2id$"), std::string::npos);
  {
    Database kept(file);  // in the form that the hashing library checks
    Statement hash = kept.query("SELECT hash FROM accounts");
    ASSERT_TRUE(hash.step());
    // Verification returns 0 for a match. The 15 is the length of the password in bytes, and the
    // next check differs from it only in the case of the last letter.
    EXPECT_EQ(crypto_pwhash_str_verify(hash.text(0).c_str(), "tidepool-secret", 15), 0);
    EXPECT_NE(crypto_pwhash_str_verify(hash.text(0).c_str(), "tidepool-secreT", 15), 0);
  }
  {
    Services reopened(file, testOptions());  // and it is all still there
    const Answer login = reopened.answer(
        protocol::logIn,
        encodeForm({{"systemCall", "checkLogin"}, {"accountx", "555000111"}, {"passx", "tidepool-secret"}}), "a");
    // The stored files hold no password, as checked above, so the one in the reply can only be the
    // one that the request brought.
    EXPECT_TRUE(login.body.starts_with("systemResult=2&xpassx=tidepool-secret"));
  }
  for (const char* end : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + end);
}

TEST_F(ServicesTest, ACodeGrantsAsOftenAsItMayAndTheGamesOwnNever) {
  EXPECT_FALSE(services.addCode({765826301, 5, 1, 1, 1, 1}));
  // The values are the code, its number of uses, then gems, shells and the two kinds of tickets,
  // as the reply below shows. Two uses are granted and the third is answered like an unknown code.
  ASSERT_TRUE(services.addCode({424242424, 2, 30, 500, 1, 0}));
  const Form redeem{{"systemCall", "checkLogin"}, {"promocode", "424242424"}};
  for (int use = 0; use < 2; ++use) {
    EXPECT_EQ(ask(protocol::redeemCode, redeem).body, "systemResult=2&xgems=30&xshells=500&xtickets=1&xtickets2=0");
  }
  EXPECT_EQ(ask(protocol::redeemCode, redeem).body, "systemResult=3");
  EXPECT_EQ(ask(protocol::redeemCode, {{"systemCall", "checkLogin"}, {"promocode", "765826301"}}).body,
            "systemResult=3");
}

Form restoreOf(const std::string& account, const std::string& password) {
  return {{"systemCall", "checkLogin"}, {"accountx", account}, {"passx", password}};
}

TEST_F(ServicesTest, FailuresAreThrottledByAddressAfterABurstOfTwenty) {
  // Each guess is for another number, so only the allowance of the address can run out, not that
  // of a number. A wrong password is still answered with status 200, and 429 means that it was not
  // checked at all.
  const auto wrong = [](int i) { return restoreOf(std::to_string(555000400 + i), "guess"); };
  for (int i = 0; i < 20; ++i) EXPECT_EQ(ask(protocol::logIn, wrong(i), "10.0.0.9").status, 200) << i;
  EXPECT_EQ(ask(protocol::logIn, wrong(20), "10.0.0.9").status, 429);
  EXPECT_EQ(ask(protocol::logIn, wrong(21), "10.0.0.10").status, 200);  // another address
  // A minute is enough to give the address at least one more try.
  now += 60;
  EXPECT_EQ(ask(protocol::logIn, wrong(22), "10.0.0.9").status, 200);

  // Transfers are limited as well, here from an address that has not been used, so that the
  // failures above do not count towards the result.
  for (int i = 0; i < 20; ++i) ask(protocol::registerAccount, recordOf(555000200 + i, "p", 1), "10.0.0.11");
  EXPECT_EQ(ask(protocol::registerAccount, recordOf(555000300, "p", 1), "10.0.0.11").status, 429);
}

TEST_F(ServicesTest, OneNetworkCannotLockAnOwnerOutButManyTogetherHoldTheNumberBack) {
  ASSERT_EQ(ask(protocol::registerAccount, recordOf(555000111, "sea shell", 100), "10.1.0.1").status, 200);
  // One network guessing every half second for an hour, held to its own allowance: the owner, from another, gets in
  // every time.
  int guessed = 0;
  // 7200 ticks of half a second make the hour. The owner restores once every 120 ticks, that is
  // once a minute.
  for (int tick = 0; tick < 7200; ++tick, now += 0.5) {
    if (ask(protocol::logIn, restoreOf("555000111", fmt::format("guess {}", tick)), "10.2.0.1").status == 200)
      ++guessed;
    if (tick % 120 == 0) {
      EXPECT_EQ(ask(protocol::logIn, restoreOf("555000111", "sea shell"), "10.9.0.1").status, 200) << tick;
    }
  }
  // The allowance starts at 20 and gains one every 30 seconds, 120 in the hour; one more is
  // allowed for where the hour begins and ends. These 141 at most, spread over the hour, never use
  // up what the number itself is allowed.
  EXPECT_LE(guessed, 20 + 3600 / 30 + 1);

  // Many networks together spend the number's own allowance. Then every restore of it waits, its owner's too, and a
  // right password is answered as a wrong one is, or a guess would know.
  ASSERT_EQ(ask(protocol::registerAccount, recordOf(555000222, "reef", 100), "10.1.0.1").status, 200);
  // Two hundred addresses guess once each, so none comes near its own limit and only the number's
  // allowance of 200 is spent. The clock stands still, so nothing comes back in between.
  for (int i = 0; i < 200; ++i) {
    EXPECT_EQ(ask(protocol::logIn, restoreOf("555000222", "guess"), fmt::format("10.3.{}.{}", i / 100, i % 100)).body,
              "systemResult=3")
        << i;
  }
  EXPECT_EQ(ask(protocol::logIn, restoreOf("555000222", "guess"), "10.4.0.1").status, 429);
  EXPECT_EQ(ask(protocol::logIn, restoreOf("555000222", "reef"), "10.4.0.2").status, 429);
  EXPECT_EQ(ask(protocol::logIn, restoreOf("555000112", "guess"), "10.4.0.3").status, 200);  // another number
  // The number's allowance recovers much faster than that of an address: three seconds are enough
  // for the owner to get in again.
  now += 3;
  EXPECT_EQ(ask(protocol::logIn, restoreOf("555000222", "reef"), "10.4.0.4").status, 200);
}

// A home line, or a rented host, is given a /56 or more, and so many /64s: guessing from all of them counts as one
// network's, and the owner still gets in. /56s apart count apart, and enough of them hold the number back as above.
TEST_F(ServicesTest, TheSlash64sOfOneIPv6LineGuessAsOne) {
  struct Case {
    const char* what;
    std::string (*network)(int);
    int checked;
    int owners;
  };
  // Both cases make 30 times 32, or 960, guesses with the clock standing still. In the first the
  // fourth group runs from 0 to 1f, which stays within one /56, so 20 are checked and the owner
  // gets in. In the second each n has a /56 of its own; the 200 of the number run out in the
  // seventh round, after 6 times 32 and 8 more, and the owner waits too.
  const Case cases[] = {
      {"32 /64s of one /56", [](int n) { return fmt::format("2001:db8:56:{:x}::", n); }, 20, 200},
      {"32 /56s", [](int n) { return fmt::format("2001:db8:57:{:x}00::", n); }, 200, 429},
  };
  int64_t number = 555000500;
  for (const Case& line : cases) {
    // A number of its own for each case, so that guesses at one do not use up the allowance of the
    // next.
    const std::string account = std::to_string(++number);
    ASSERT_EQ(ask(protocol::registerAccount, recordOf(number, "sea shell", 100), "2001:db8:99::").status, 200);
    int checked = 0;
    for (int round = 0; round < 30; ++round) {
      for (int n = 0; n < 32; ++n) {
        const Answer guess = ask(protocol::logIn, restoreOf(account, "guess"), line.network(n));
        if (guess.status == 200) ++checked;
      }
    }
    EXPECT_EQ(checked, line.checked) << line.what;
    EXPECT_EQ(ask(protocol::logIn, restoreOf(account, "sea shell"), "2001:db8:99::").status, line.owners) << line.what;
    // An hour lets the allowances recover, the owner's network included, which both cases share.
    now += 3600;
  }
  // Transfers count by the line too.
  for (int n = 0; n < 20; ++n)
    ASSERT_EQ(
        ask(protocol::registerAccount, recordOf(555000600 + n, "p", 1), fmt::format("2001:db8:58:{:x}::", n)).status,
        200);
  // The group ff is still in the /56 that has made twenty transfers, while 100 begins the next
  // one.
  EXPECT_EQ(ask(protocol::registerAccount, recordOf(555000620, "p", 1), "2001:db8:58:ff::").status, 429);
  EXPECT_EQ(ask(protocol::registerAccount, recordOf(555000621, "p", 1), "2001:db8:58:100::").status, 200);
}

// The forty transfers come from forty clients, as one alone would be stopped after twenty.
TEST_F(ServicesTest, ARestoreChecksOneHashHoweverManyCopiesANumberHolds) {
  // Others have filled the number with copies of their own; the owner can still make one, and keep using it.
  for (int i = 0; i < 40; ++i) {
    ASSERT_EQ(
        ask(protocol::registerAccount, recordOf(555000111, fmt::format("p{}", i), i), fmt::format("10.4.{}", i)).body,
        "systemResult=2")
        << i;
  }
  const int64_t before = services.hashings();
  const Form wrong = askForm(protocol::logIn, restoreOf("555000111", "p40"));
  EXPECT_EQ(valueIn(wrong, "systemResult"), "3");
  EXPECT_EQ(valueIn(askForm(protocol::logIn, restoreOf("555000111", "p17")), "xgold"), "17");
  ASSERT_EQ(ask(protocol::registerAccount, recordOf(555000111, "p5", 99)).body, "systemResult=2");
  EXPECT_EQ(valueIn(askForm(protocol::logIn, restoreOf("555000111", "p5")), "xgold"), "99");
  // Two hashes at most for the four requests above, a refused restore, two that succeed and a
  // transfer. Checking the forty copies one after another would cost far more.
  EXPECT_LE(services.hashings() - before, 2);

  // A forty-first copy is still accepted, and the oldest, p0, has not been dropped to make room
  // for it.
  ASSERT_EQ(ask(protocol::registerAccount, recordOf(555000111, "owner's new one", 7)).body, "systemResult=2");
  EXPECT_EQ(valueIn(askForm(protocol::logIn, restoreOf("555000111", "owner's new one")), "xgold"), "7");
  EXPECT_EQ(valueIn(askForm(protocol::logIn, restoreOf("555000111", "p0")), "xgold"), "0");
}

// The paths of a database and the key kept beside it, as in solvane-kept-42.sqlite and
// solvane-kept-42.key. The destructor removes them even when an assertion ends the test early.
// Declare it before any Services or Database, so that it is destroyed last, after they have closed
// the files. The names are the same for all tests of a process, so files left behind would reach
// the next one.
struct KeptFiles {
  std::filesystem::path database =
      std::filesystem::temp_directory_path() / fmt::format("solvane-kept-{}.sqlite", getpid());
  // Derived from database, which therefore has to be declared first. The extension is replaced in
  // a copy.
  std::filesystem::path key = std::filesystem::path(database).replace_extension(".key");
  KeptFiles() = default;
  // A copy would remove the same files when destroyed, while the first object still used them.
  KeptFiles(const KeptFiles&) = delete;
  KeptFiles& operator=(const KeptFiles&) = delete;
  ~KeptFiles() {
    for (const char* end : {"", "-wal", "-shm"}) std::filesystem::remove(database.string() + end);
    for (const char* end : {"", ".damaged", ".damaged-2"}) std::filesystem::remove(key.string() + end);
  }
};

// Lets the services start with a new key where the one that made the stored tags is lost; without
// newKey such a start throws LostKey.
Options goingOn() {
  Options options = testOptions();
  options.newKey = true;
  return options;
}

// The gold of the copy that the password restores, or the reply.
std::string restored(Services& services, const std::string& password, const std::string& account = "555000111") {
  const Answer answer = services.answer(protocol::logIn, encodeForm(restoreOf(account, password)), "a");
  const Form reply = decodeForm(answer.body).value_or(Form{});
  const std::string* gold = findIn(reply, "xgold");
  // A refused restore has no gold, so the raw body is returned, for example "systemResult=3",
  // which the tests compare directly.
  return gold ? *gold : answer.body;
}

// A copy under 555000111 as an older server kept it: its hash salted on its own, and no tag.
void keepAsAnOlderServerDid(Database& database, const std::string& password, int64_t gold) {
  Form record = recordOf(555000111, "", gold);
  // The stored record leaves the password out; only its hash is kept.
  std::erase_if(record, [](const auto& field) { return field.first == "passx"; });
  char hash[crypto_pwhash_STRBYTES];
  // The library draws a random salt for each call, so one hash cannot be compared with several
  // such copies: each needs a verification of its own. The minimum limits keep the test quick.
  ASSERT_EQ(
      crypto_pwhash_str(hash, password.data(), password.size(), crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN),
      0);
  database.query("INSERT INTO accounts (accountx, hash, record) VALUES (555000111, ?1, ?2)")
      .bind(1, hash)
      .bind(2, encodeForm(record))
      .run();
}

// A database kept before copies had tags: each copy is found by its hash, and then by its tag. Only the newest few
// have their hashes checked, and no copy made since can take a place among them.
TEST(KeptAccounts, CopiesWithoutATagAreFoundByTheirHashAndThenTagged) {
  const KeptFiles files;
  constexpr int oldCopies = 10;
  {
    Database old(files.database);
    // The table as it was without a column for tags, which Services has to cope with when it opens
    // the file.
    old.execute(
        "CREATE TABLE accounts (id INTEGER PRIMARY KEY AUTOINCREMENT, accountx INTEGER NOT NULL, hash TEXT NOT NULL, "
        "record TEXT NOT NULL)");
    for (int gold = 1; gold <= oldCopies; ++gold) keepAsAnOlderServerDid(old, fmt::format("old {}", gold), gold);
  }
  Services services(files.database, testOptions());
  // Counts the hashes that one request works out, whatever the request is.
  const auto hashesFor = [&](const std::function<void()>& ask) {
    const int64_t before = services.hashings();
    ask();
    return services.hashings() - before;
  };
  // A wrong password is checked against every candidate, so the count is exactly the bound. A
  // right one may be found sooner, hence the "at most" in the next check.
  EXPECT_EQ(hashesFor([&] { EXPECT_EQ(restored(services, "wrong"), "systemResult=3"); }), untaggedChecked);
  EXPECT_LE(hashesFor([&] { EXPECT_EQ(restored(services, "old 9"), "9"); }), untaggedChecked);
  EXPECT_EQ(hashesFor([&] { EXPECT_EQ(restored(services, "old 9"), "9"); }), 0);  // by its tag now

  // New passwords make copies of their own, each with a tag, and the old copies still checked stay checked.
  for (int i = 0; i < 6; ++i) {
    const std::string password = fmt::format("new {}", i);
    const int64_t hashes = hashesFor([&] {
      EXPECT_EQ(services.answer(protocol::registerAccount, encodeForm(recordOf(555000111, password, 50 + i)), "a").body,
                "systemResult=2");
    });
    // Up to untaggedChecked old copies are tried first, in case the password belongs to one of
    // them, and one more hash is worked out for the new copy.
    EXPECT_LE(hashes, untaggedChecked + 1);
  }
  EXPECT_EQ(restored(services, "new 3"), "53");
  // Six newer copies have been added, yet "old 8" is still within reach: copies with a tag do not
  // count among the newest few without one.
  EXPECT_EQ(restored(services, "old 8"), "8");
  ASSERT_EQ(services.answer(protocol::registerAccount, encodeForm(recordOf(555000111, "old 10", 30)), "a").body,
            "systemResult=2");
  EXPECT_EQ(restored(services, "old 10"), "30");  // took the old copy's place
  // Beyond the newest few without a tag, a copy is no longer found by its hash: the price of a bound.
  EXPECT_EQ(restored(services, "old 1"), "systemResult=3");

  Database kept(files.database);
  Statement copies = kept.query("SELECT COUNT(*) FROM accounts");
  ASSERT_TRUE(copies.step());
  // Sixteen: the ten old copies and the six new ones. The transfer under "old 10" updated its copy
  // and added none.
  EXPECT_EQ(copies.whole(0), oldCopies + 6);
}

std::string transferred(Services& services, const std::string& password, int64_t gold, std::string_view from) {
  return services.answer(protocol::registerAccount, encodeForm(recordOf(555000111, password, gold)), from).body;
}

// What a restore answers, its result and gold, and how many hashes it worked out: "2 1 by 0".
std::string restoring(Services& services, const std::string& password) {
  const int64_t before = services.hashings();
  const Answer answer = services.answer(protocol::logIn, encodeForm(restoreOf("555000111", password)), "10.0.0.2");
  const Form reply = decodeForm(answer.body).value_or(Form{});
  const std::string* result = findIn(reply, "systemResult");
  const std::string* gold = findIn(reply, "xgold");
  // A refused restore shows "-" for the gold, as in "3 - by 1".
  return fmt::format("{} {} by {}", result ? *result : answer.body, gold ? *gold : "-", services.hashings() - before);
}

// Numbers are public: others can put copies under a player's number before the key of the tags is lost. Its right
// password still finds its own with one hash, however many they are, and so does a transfer under it again.
TEST(KeptAccounts, WithTheKeyLostARightPasswordFindsItsCopyWhateverOthersPutUnderTheNumber) {
  // Whether the player transfers a second time, and on which side of the loss. The copy then holds
  // gold 2 instead of 1.
  enum class Again { no, beforeTheLoss, afterIt };
  for (const int theirs : {0, 4, 8}) {
    for (const Again again : {Again::no, Again::beforeTheLoss, Again::afterIt}) {
      const std::string what = fmt::format("{} copies of others, again {}", theirs, static_cast<int>(again));
      const KeptFiles files;
      {
        // The block closes the services before the key is removed, so that the next start has to
        // do without it.
        Services kept(files.database, testOptions());
        ASSERT_EQ(transferred(kept, "the player's", 1, "10.0.0.1"), "systemResult=2") << what;
        for (int i = 0; i < theirs; ++i)
          ASSERT_EQ(transferred(kept, fmt::format("theirs {}", i), 100 + i, "10.6.0.1"), "systemResult=2") << what;
        if (again == Again::beforeTheLoss) {
          ASSERT_EQ(transferred(kept, "the player's", 2, "10.0.0.1"), "systemResult=2") << what;
        }
      }
      std::filesystem::remove(files.key);
      Services services(files.database, goingOn());
      // Copies made by these services take their salt from the number, so one hash of the guess
      // serves for all the copies under it, be there one or nine.
      EXPECT_EQ(restoring(services, "a guess"), "3 - by 1") << what;
      if (again == Again::afterIt) {
        const int64_t before = services.hashings();
        ASSERT_EQ(transferred(services, "the player's", 2, "10.0.0.1"), "systemResult=2") << what;
        EXPECT_EQ(services.hashings() - before, 1) << what;
      }
      const std::string gold = again == Again::no ? "1" : "2";
      // A transfer after the loss has already given the copy a tag under the new key, so the
      // restore needs no hash. In the other cases this first restore works out one hash and tags
      // the copy, and the next is free.
      EXPECT_EQ(restoring(services, "the player's"), fmt::format("2 {} by {}", gold, again == Again::afterIt ? 0 : 1))
          << what;
      EXPECT_EQ(restoring(services, "the player's"), fmt::format("2 {} by 0", gold)) << what;  // tagged again
      if (theirs > 0) {
        EXPECT_EQ(restoring(services, "theirs 0"), "2 100 by 1") << what;
      }

      Database database(files.database);
      Statement copies = database.query("SELECT COUNT(*) FROM accounts");
      ASSERT_TRUE(copies.step());
      // The second transfer found the player's own copy in each case, so no duplicate was added.
      EXPECT_EQ(copies.whole(0), 1 + theirs) << what;
    }
  }
}

// Guesses that are all being checked at once, each working out its hash, pass on what is left of the allowance and
// no more, as though they had come one after another.
TEST(KeptAccounts, GuessesUnderWayAtOncePassOnlyOnWhatIsLeft) {
  const KeptFiles files;
  {
    Services kept(files.database, testOptions());
    ASSERT_EQ(transferred(kept, "the player's", 1, "10.0.0.1"), "systemResult=2");
  }
  std::filesystem::remove(files.key);  // so that each guess works out a hash
  std::mutex lock;
  std::condition_variable changed;
  int hashing = 0, refused = 0;
  bool go = false;
  Options options = goingOn();
  // Takes the place of the way hashes are run: each guess that gets this far is counted and held
  // until go is set. A guess must therefore have been charged to the allowance before its hash,
  // since none of those held has failed yet.
  options.hashing = [&](std::string_view /*client*/, const std::function<void()>& work) {
    std::unique_lock hold(lock);
    ++hashing;
    changed.notify_all();
    changed.wait(hold, [&] { return go; });
    // The hash is worked out without the lock, so that the guesses released together really do run
    // at the same time.
    hold.unlock();
    work();
    return true;
  };
  Services services(files.database, options);
  std::vector<std::thread> guessers;
  for (int g = 0; g < 30; ++g) {
    guessers.emplace_back([&] {
      const Answer answer = services.answer(protocol::logIn, encodeForm(restoreOf("555000111", "guess")), "10.7.0.1");
      const std::lock_guard hold(lock);
      if (answer.status == 429) ++refused;
      changed.notify_all();
    });
    std::unique_lock hold(lock);
    // Starting them one by one makes the outcome certain: the first 20 are held at their hash, and
    // the other 10 find nothing left and are refused.
    changed.wait(hold, [&] { return hashing + refused == g + 1; });  // each held, or refused, before the next
  }
  {
    const std::lock_guard hold(lock);
    go = true;
  }
  changed.notify_all();
  // After the joins no other thread touches the counters, so they can be read without the lock.
  for (std::thread& guesser : guessers) guesser.join();
  EXPECT_EQ(hashing, 20);
  EXPECT_EQ(refused, 10);
}

// A copy kept by an older server, with a salt of its own, is salted from its number at its next transfer; from then
// on it too is found whatever copies others have kept under its number.
TEST(KeptAccounts, ACopyKeptByAnOlderServerIsHashedAgainAtItsNextTransfer) {
  const KeptFiles files;
  {
    Database old(files.database);
    old.execute(
        "CREATE TABLE accounts (id INTEGER PRIMARY KEY AUTOINCREMENT, accountx INTEGER NOT NULL, hash TEXT NOT NULL, "
        "record TEXT NOT NULL)");
    keepAsAnOlderServerDid(old, "the player's", 1);
  }
  {
    Services upgraded(files.database, testOptions());
    EXPECT_EQ(restoring(upgraded, "the player's"), "2 1 by 1");  // and so tagged
  }
  {
    // Eight copies without a tag are added after the player's, which would push it out of the
    // newest few if it had to be found among them.
    Database old(files.database);
    for (int i = 0; i < 8; ++i) keepAsAnOlderServerDid(old, fmt::format("theirs {}", i), 100 + i);
  }
  {
    Services upgraded(files.database, testOptions());
    const int64_t before = upgraded.hashings();
    ASSERT_EQ(transferred(upgraded, "the player's", 2, "10.0.0.1"), "systemResult=2");
    // The tag finds the copy, and the one hash is the new one, salted from the number.
    EXPECT_EQ(upgraded.hashings() - before, 1);
  }
  std::filesystem::remove(files.key);
  Services services(files.database, goingOn());
  // One hash covers all copies salted from the number; after it come the newest copies with salts
  // of their own, up to the bound.
  EXPECT_EQ(restoring(services, "a guess"), fmt::format("3 - by {}", 1 + untaggedChecked));
  EXPECT_EQ(restoring(services, "theirs 7"), "2 107 by 2");  // the one for all, then the newest of those kept before
  // The new hash from the transfer is matched by the first one worked out, before any of the eight
  // is tried.
  EXPECT_EQ(restoring(services, "the player's"), "2 2 by 1");
}

// A copy kept under a name that showed nothing, before such names were refused, is restored with no name, so that
// the game takes it; its owner names themselves again.
TEST(KeptAccounts, ACopyKeptUnderANameThatShowsNothingIsRestoredWithNone) {
  const KeptFiles files;
  for (const std::string& name : std::vector<std::string>{" ", std::string(16, ' '), "\u00A0\u00A0", "\u3000"}) {
    {
      Services services(files.database, testOptions());
      // Each pass transfers under the same password, which puts the name Mira back for the
      // replacement below to find.
      ASSERT_EQ(transferred(services, "pw", 250, "10.0.0.1"), "systemResult=2");
    }
    {
      Database older(files.database);
      // Written straight into the database, since a transfer with such a name would be refused.
      // Both arguments are encoded, because the record is stored as an encoded form.
      older.query("UPDATE accounts SET record = replace(record, ?1, ?2)")
          .bind(1, encodeForm({{"namex", "Mira"}}))
          .bind(2, encodeForm({{"namex", name}}))
          .run();
    }
    Services services(files.database, testOptions());
    const Answer answer = services.answer(protocol::logIn, encodeForm(restoreOf("555000111", "pw")), "10.0.0.2");
    const Form reply = decodeForm(answer.body).value_or(Form{});
    const auto valueOf = [&](std::string_view key) {
      const std::string* value = findIn(reply, key);
      return value ? *value : "(none)";
    };
    EXPECT_EQ(valueOf("systemResult"), "2") << answer.body;
    EXPECT_EQ(valueOf("xgold"), "250");
    // The key must be there with an empty value; a reply without it would give "(none)".
    EXPECT_EQ(valueOf("xnamex"), "") << "under " << encodeForm({{"namex", name}});
  }
}

// Once copies have tags, a start without their key stops, naming it, unless told to go on: then each is found by its
// hash, and a damaged key is kept aside.
TEST(KeptAccounts, AStartWithoutTheKeyOfTheTagsStopsUnlessToldToGoOn) {
  const KeptFiles files;
  {
    Services first(files.database, testOptions());
    ASSERT_EQ(first.answer(protocol::registerAccount, encodeForm(recordOf(555000111, "pw", 7)), "a").status, 200);
  }
  const std::string another = std::string(64, 'a') + "\n";
  // Each breaking starts from the key that the recovery before it made. The last one puts
  // different contents in place of the key, so a start has to notice that they do not belong to
  // the stored tags, not just that a file exists.
  const std::vector<std::pair<std::string, std::function<void()>>> breakings{
      {"missing", [&] { std::filesystem::remove(files.key); }},
      {"emptied", [&] { std::ofstream(files.key, std::ios::trunc).flush(); }},
      {"damaged", [&] { std::ofstream(files.key, std::ios::trunc) << "not a key\n"; }},
      {"another", [&] { std::ofstream(files.key, std::ios::trunc) << another; }},
  };
  for (const auto& [how, breakKey] : breakings) {
    breakKey();
    try {
      Services refused(files.database, testOptions());
      ADD_FAILURE() << how << ": started";
    } catch (const LostKey& lost) {
      // The message has to hold the path of the key, so that whoever starts the server knows which
      // file to bring back.
      EXPECT_NE(std::string(lost.what()).find(files.key.string()), std::string::npos) << how << ": " << lost.what();
    }
    {
      Services goingOnWithout(files.database, goingOn());
      EXPECT_EQ(restored(goingOnWithout, "pw"), "7") << how;
      EXPECT_GE(goingOnWithout.hashings(), 1) << how;
    }
    Services again(files.database, testOptions());  // the new key is the key from now on
    EXPECT_EQ(restored(again, "pw"), "7") << how;
    // Going on gave the copy a tag under the new key, so an ordinary start now works and finds it
    // without a hash.
    EXPECT_EQ(again.hashings(), 0) << how;
  }
  std::ifstream aside(files.key.string() + ".damaged");
  std::string kept;
  std::getline(aside, kept);
  // The file still holds what the "damaged" step wrote, although a later step replaced the key
  // again: a key put aside does not overwrite an earlier one.
  EXPECT_EQ(kept, "not a key");
}

// Each must be refused with a 4xx, and leave nothing behind.
TEST_F(ServicesTest, BadInputIsRefusedAndStoresNothing) {
  // These three take the form by value and change one thing in the copy, so the forms they start
  // from stay valid for the next row. With a field the form lacks, such as "extra", twice adds an
  // unknown one instead of a duplicate.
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
  // Many rows go just past a limit: level 901 where 900 is accepted, a name of 17 characters, a
  // line of 101, a password of 65, and gold of 2147483648, one more than a signed 32-bit number
  // holds.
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
      {protocol::registerAccount, with(record, "passx", "")},
      {protocol::registerAccount, with(record, "namex", "Mi\u202Era")},
      {protocol::submitScores, with(scores, "namex", "\u202EnnA")},
      {protocol::postChat, with(line, "namex", "Kai\u2067")},
      {protocol::postChat, with(line, "chatx", "hi \u200F there")},
      {protocol::registerAccount, with(record, "passx", "   ")},
      {protocol::registerAccount, with(record, "namex", "\u200B")},
      {protocol::submitScores, with(scores, "namex", "\uFEFF\u3164")},
      {protocol::postChat, with(line, "namex", "\U000E0041\U000E0042")},
      {protocol::postChat, with(line, "chatx", "\u2060\u200D")},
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
    // A 429 would pass this check too, so the transfers in the list, all from one address, have to
    // stay fewer than the twenty allowed for their refusals to mean anything.
    EXPECT_GE(answer.status, 400) << path << " " << encodeForm(form).substr(0, 80);
    EXPECT_LT(answer.status, 500);
  }
  // Sent as they are, not through ask, which would encode them: a name without an equals sign, an
  // escape that is not hexadecimal, one cut short, and empty pairs.
  for (const std::string_view body : {"a", "a=%G1", "a=%2", "=&&"}) {
    EXPECT_EQ(services.answer(protocol::postChat, body, "x").status, 400) << body;
  }
  EXPECT_EQ(ask("/data/other.php", {}).status, 404);
  // The board, the channel and the account that the refused forms were meant for must all still be
  // empty.
  EXPECT_EQ(ask(protocol::fetchBoard, {{"systemCall", "1"}, {"leaderCall", "1"}}).body, "");
  EXPECT_EQ(ask(protocol::fetchChat, {{"systemCall", "1"}, {"channelCall", "1"}}).body, "");
  for (const std::string password : {"pw", ""})
    EXPECT_EQ(ask(protocol::logIn, restoreOf("555000111", password)).body, "systemResult=3") << password;
}

// A name or a line that shows nothing looks like none on a board or in the chat, and a password that shows nothing is
// as good as none. Each kind of blank: spaces of every width, fillers, the blank Braille pattern, format controls,
// selectors, and a zero-width space before a space. Beside a letter they are taken, and so is the empty name.
TEST_F(ServicesTest, NamesLinesAndPasswordsThatShowNothingAreRefused) {
  std::vector<std::string> blanks{
      " ", std::string(16, ' '), "\u00A0", "\u3000", "\u202F", "\u205F", "\u2800", "\u180F", "\u200B "};
  const auto add = [&](uint32_t first, uint32_t last) {
    for (uint32_t point = first; point <= last; ++point) blanks.push_back(utf8(point));
  };
  add(0x2000, 0x200A);
  add(0x206A, 0x206F);
  add(0x180B, 0x180D);
  add(0x1BCA0, 0x1BCA3);
  for (const std::string& blank : blanks) {
    EXPECT_EQ(ask(protocol::submitScores, scoresOf(111111111, blank, 5)).status, 400) << blank;
    Form line = chatLine(1, "hi");
    line[0].second = blank;
    EXPECT_EQ(ask(protocol::postChat, line).status, 400) << blank;
    // With sticker 5 an empty line would be accepted, so the refusal is due to the blank words and
    // not to a lack of content.
    EXPECT_EQ(ask(protocol::postChat, chatLine(1, blank, 5)).status, 400) << blank;
  }
  const Form board = askForm(protocol::fetchBoard, {{"systemCall", "1"}, {"leaderCall", "1"}});
  const Form chat = askForm(protocol::fetchChat, {{"systemCall", "1"}, {"channelCall", "1"}});
  EXPECT_TRUE(board.empty());
  EXPECT_TRUE(chat.empty());

  // Every transfer comes from a new address, so that each refusal is a 400 for the password and
  // cannot be a 429.
  int address = 0;
  for (const std::string password : {"\u3000", "\u00A0\u00A0", "\u2028", "\u0085", "\u200B ", "reef\u0085"}) {
    EXPECT_EQ(
        ask(protocol::registerAccount, recordOf(555000111, password, 1), fmt::format("10.1.0.{}", ++address)).status,
        400)
        << password;
  }

  EXPECT_EQ(ask(protocol::submitScores, scoresOf(111111111, "", 5)).status, 200);
  EXPECT_EQ(ask(protocol::submitScores, scoresOf(222222222, "\u3000Ann\u200B", 5)).status, 200);
  EXPECT_EQ(ask(protocol::postChat, chatLine(1, " hi\u00A0")).status, 200);
  EXPECT_EQ(ask(protocol::registerAccount, recordOf(555000111, "\u00A0reef", 1), "10.1.1.1").status, 200);
}

}  // namespace
}  // namespace solvane::services
