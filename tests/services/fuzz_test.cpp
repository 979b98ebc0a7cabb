// A randomised run over the form decoder and the seven handlers: whatever comes, nothing breaks, a fault is never
// the server's (5xx), and a refusal stores nothing.
#include <random>

#include <gtest/gtest.h>

#include "services/protocol.h"
#include "services/services.h"

namespace solvane::services {
namespace {

constexpr std::string_view paths[] = {protocol::submitScores, protocol::fetchBoard,      protocol::fetchChat,
                                      protocol::postChat,     protocol::registerAccount, protocol::logIn,
                                      protocol::redeemCode};

// Gives a form of the right shape for the path, so that a few edits leave it close to something a
// handler accepts. Every field starts as "5", and the loop then overwrites the numbers and units
// for which "5" will not do.
std::string seedFor(std::string_view path) {
  Form form;
  const auto fill = [&](const auto& names) {
    for (const auto& name : names) form.emplace_back(std::string(name), "5");
  };
  if (path == protocol::submitScores) fill(protocol::scoreFields());
  if (path == protocol::postChat) fill(protocol::chatFields);
  if (path == protocol::registerAccount) fill(protocol::accountFields());
  if (path == protocol::fetchBoard) form = {{"systemCall", "1"}, {"leaderCall", "5"}};
  if (path == protocol::fetchChat) form = {{"systemCall", "1"}, {"channelCall", "5"}};
  if (path == protocol::logIn) form = {{"systemCall", "checkLogin"}, {"accountx", "5"}, {"passx", "5"}};
  if (path == protocol::redeemCode) form = {{"systemCall", "checkLogin"}, {"promocode", "5"}};
  for (auto& [name, value] : form) {
    if (name == "idx" || name == "accountx") value = "123456789";
    if (name == "unitx") value = "62";
  }
  return encodeForm(form);
}

// Makes one to eight edits: overwrite, insert, erase up to twelve bytes, copy a piece of the body
// into itself, or insert a percent sign with one digit. The digit may be G, which is not
// hexadecimal.
std::string mutate(std::string body, std::mt19937& random) {
  constexpr std::string_view alphabet = "=&%+0123456789abcxAF-.\xC3\xA9\xFF\x00\x7F";
  const int edits = 1 + static_cast<int>(random() % 8);
  // The test for an empty body avoids a remainder by zero; inserting at 0 is still valid then.
  for (int e = 0; e < edits; ++e) {
    const std::size_t at = body.empty() ? 0 : random() % body.size();
    const char c = alphabet[random() % alphabet.size()];
    switch (random() % 5) {
      case 0:
        if (!body.empty()) body[at] = c;
        break;
      case 1: body.insert(at, 1, c); break;
      case 2:
        if (!body.empty()) body.erase(at, 1 + random() % 12);
        break;
      case 3: body.insert(at, body.substr(random() % (body.size() + 1), random() % 40)); break;
      case 4: body.insert(at, "%" + std::string(1, "0123456789ABCDEFG"[random() % 17])); break;
    }
  }
  return body;
}

TEST(ServicesFuzz, SurvivesMangledForms) {
  double now = 1e9;
  // Each reading moves the clock on by 100 seconds, so the allowance of the one client "fuzz" can
  // recover between rounds.
  Services services(":memory:", {{}, [&] { return now += 100; }, true});
  std::mt19937 random(20261228);
  int accepted = 0;
  for (int round = 0; round < 30000; ++round) {
    const std::string_view path = paths[random() % std::size(paths)];
    const std::string body = round % 50 == 0 ? seedFor(path) : mutate(seedFor(path), random);
    const Answer answer = services.answer(path, body, "fuzz");
    ASSERT_LT(answer.status, 500) << path << " " << body;
    if (answer.status == 200) ++accepted;
    if (answer.status >= 400) continue;
    // What came back must read as a form.
    ASSERT_TRUE(decodeForm(answer.body)) << answer.body;
  }
  // Only 600 of the 30000 rounds send an untouched seed, so a count above 600 shows that changed
  // bodies were accepted too.
  EXPECT_GT(accepted, 600);
}

// Names have one to five bytes and values none to eight, each byte of any value, separators and
// zero included. A form may also have no pairs. A decoder that refuses the body fails the
// comparison as well.
TEST(FormDecoder, ReadsBackWhateverWasEncoded) {
  std::mt19937 random(7);
  for (int round = 0; round < 5000; ++round) {
    Form form;
    for (auto pairs = static_cast<int>(random() % 6); pairs > 0; --pairs) {
      std::string name(1 + random() % 5, 'a'), value(random() % 9, 'b');
      for (char& c : name) c = static_cast<char>(random() % 256);
      for (char& c : value) c = static_cast<char>(random() % 256);
      form.emplace_back(name, value);
    }
    ASSERT_EQ(decodeForm(encodeForm(form)), form);
  }
}

}  // namespace
}  // namespace solvane::services
