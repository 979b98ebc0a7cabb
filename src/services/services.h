// The leaderboards, the chat and the accounts: what the seven paths do, kept in one SQLite file. Safe to call from
// several threads at once. Knows nothing of HTTP: the server and the game's in-process route both call `answer`.
#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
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
  // Runs the work of a password hash for `client`, waiting its turn; false, without running it, when too many wait.
  // Without it, the work runs at once.
  std::function<bool(std::string_view client, const std::function<void()>& work)> hashing;
  // Whether to start with a new key of the tags when the one the copies were tagged with is missing, damaged or
  // another: a damaged one is kept aside, and each copy is then found by its hash until it is next used. Without it,
  // such a start is refused with a `LostKey`.
  bool newKey = false;
  // Told, once for each kind, of a failure that made a request fail on the services' side. Never given a request's
  // body or a password.
  std::function<void(const std::string&)> complain;
};

inline constexpr int keptChatLines = 200;  // a channel, newest kept

// Of the copies that have no tag and were kept before hashes were salted from their number, only this many of the
// newest under a number have their hashes checked, so that a restore or a transfer checks no more than these however
// many such copies the number holds. Every copy made now is salted from its number, and all those of a number are
// searched with one hash, so none made later can take the place of one among them.
inline constexpr int untaggedChecked = 4;

// The key of the tags cannot be had as it was, and the copies were tagged with it.
struct LostKey : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Services {
public:
  Services(const std::filesystem::path& database, Options options);

  // `client` is who asked (an address), for throttling.
  Answer answer(std::string_view path, std::string_view body, std::string_view client);

  // False if the code is one of the game's own.
  bool addCode(const Code& code);

  // Writes all that the services hold into a new file at `database`, with the key of the tags beside it, as when
  // the file that they were opened on has gone; they go on with their own. Throws if it cannot be written.
  void copyInto(const std::filesystem::path& database);

  // How many password hashes have been worked out or checked, for measuring.
  int64_t hashings() const { return hashings_; }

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

  // A copy of an account's record, as it is found for a password.
  struct Copy {
    int64_t id = 0;
    std::string hash, record;
    bool tagged = false;
    bool salted = false;  // its hash salted from its number
  };
  std::string keyOfTags(const std::filesystem::path& database, const std::optional<std::string>& keptCheck);
  std::string keyOfSalts();
  std::string tagOf(int64_t account, std::string_view password) const;
  std::optional<Copy> copyFor(int64_t account, std::string_view password, const std::string& tag,
                              std::string_view client, std::string* worked = nullptr);
  std::string hashOf(int64_t account, std::string_view password, std::string_view client);
  std::string saltedHashOf(int64_t account, std::string_view password);
  void hashInTurn(std::string_view client, const std::function<void()>& work);
  void tellOnce(std::string_view path, const std::string& failure);

  Options options_;
  std::string tagKey_;
  std::string saltKey_;  // from which each number's salt is made: kept in the database, with the hashes
  std::atomic<int64_t> hashings_ = 0;
  std::mutex lock_;  // over everything below
  Database db_;
  std::map<int, std::shared_ptr<const std::string>> chatReplies_;  // by channel, until the next line
  Throttle registers_, failedLogins_, failedNumbers_, failedCodes_;
  std::set<std::string, std::less<>> told_;  // the kinds of failure already complained of
};

}  // namespace solvane::services
