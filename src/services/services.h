// The leaderboards, the chat and the accounts: what the seven paths do, kept in one SQLite file. Safe to call from
// several threads at once. Knows nothing of HTTP: the server and the game's in-process route both call `answer`.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/web/form.h"
#include "services/database.h"
#include "services/throttle.h"

namespace solvane::services {

using solvane::Form;

struct Answer {
  int status = 200;
  std::string body;
};

// What a promotion code grants, and how many more times.
struct Code {
  int64_t number = 0, uses = 0, gems = 0, shells = 0, tickets = 0, tickets2 = 0;
};

struct Options {
  // Codes that the game grants by itself, and so that are never granted here.
  std::vector<int64_t> builtInCodes;
  // Seconds since the epoch, for the time of a chat line and for throttling.
  std::function<double()> clock;
  // How hard a password hash is to work out; the lowest settings are for tests only.
  bool quickHashes = false;
};

inline constexpr int keptChatLines = 200;  // a channel, newest kept
inline constexpr int recordsPerAccount = 32;

class Services {
public:
  Services(const std::filesystem::path& database, Options options);

  // `client` is who asked (an address), for throttling.
  Answer answer(std::string_view path, std::string_view body, std::string_view client);

  // False if the code is one of the game's own.
  bool addCode(const Code& code);

private:
  Answer submitScores(const Form& form);
  Answer fetchBoard(const Form& form);
  Answer postChat(const Form& form);
  Answer fetchChat(const Form& form);
  Answer registerAccount(const Form& form, std::string_view client);
  Answer logIn(const Form& form, std::string_view client);
  Answer redeem(const Form& form, std::string_view client);

  std::string chatReply(int channel);
  std::string timeText() const;
  bool isBuiltIn(int64_t code) const;

  Options options_;
  std::mutex lock_;  // over everything below
  Database db_;
  std::map<int, std::shared_ptr<const std::string>> chatReplies_;  // by channel, until the next line
  Throttle registers_, failedLogins_, failedCodes_;
};

}  // namespace solvane::services
