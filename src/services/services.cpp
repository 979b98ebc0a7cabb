#include "services/services.h"

#include <algorithm>
#include <chrono>
#include <climits>

#include <fmt/core.h>
#include <sodium.h>

#include "platform/storage/data_file.h"
#include "services/checks.h"
#include "services/private_files.h"
#include "services/protocol.h"

namespace solvane::services {
namespace {

constexpr int64_t lowestNumber = 100000000, highestNumber = 999999999;  // nine digits
constexpr int64_t most = INT32_MAX, least = INT32_MIN;

Answer badInput() { return {400, ""}; }
Answer busy() { return {503, ""}; }

// Thrown when too many wait to work out a password hash.
struct TooManyWaiting {};
Answer tooMany() { return {429, ""}; }
Answer result(int code) { return {200, fmt::format("systemResult={}", code)}; }

struct Range {
  std::string_view field;
  int64_t low, high;
};

// Of the results; every other number is a count from 0.
constexpr Range scoreRanges[] = {
    {"idx", lowestNumber, highestNumber}, {"unitx", 2, 151}, {"skintonex", 1, 10}, {"levelnum", 1, 900}};

// Of a chat line.
constexpr Range chatRanges[] = {{"unitx", 2, 151},
                                {"skintonex", 1, 10},
                                {"levelnum", 1, 900},
                                {"stickerx", 1, 27},
                                {"accountx", lowestNumber, highestNumber},
                                {"channelx", 1, 5},
                                {"namecolor", 1, 10},
                                {"chatcolor", 1, 10},
                                {"bubblecolor", 1, 10}};

template <std::size_t N>
std::optional<int64_t> checkedNumber(const Range (&ranges)[N], std::string_view field, std::string_view value,
                                     int64_t low, int64_t high) {
  for (const Range& range : ranges) {
    if (range.field == field) return wholeIn(value, range.low, range.high);
  }
  return wholeIn(value, low, high);
}

std::string joined(const std::vector<std::string>& names, std::string_view prefix = "") {
  std::string list;
  for (const std::string& name : names) list += fmt::format("{}{}{}", list.empty() ? "" : ", ", prefix, name);
  return list;
}

std::string placeholders(std::size_t count) {
  std::string list;
  for (std::size_t i = 1; i <= count; ++i) list += fmt::format("{}?{}", i == 1 ? "" : ", ", i);
  return list;
}

// An account's record as it is kept, without its password; nothing if a field is out of bounds.
std::optional<Form> recordToKeep(const Fields& fields, const std::vector<std::string>& names) {
  Form record;
  for (const std::string& name : names) {
    const std::string& value = fields.at(name);
    if (name == "passx") continue;
    if (name == "namex") {
      if (!isShownText(value, protocol::longestName)) return std::nullopt;
    } else if (!wholeIn(value, name == "accountx" ? lowestNumber : least, name == "accountx" ? highestNumber : most)) {
      return std::nullopt;
    }
    record.emplace_back(name, value);
  }
  return record;
}

// The key of the tags that find a password's copy: kept beside the database, never in it, so that a copy of the
// database alone tells nothing of a password faster than its hash does.
constexpr std::size_t tagKeyBytes = crypto_generichash_KEYBYTES;
constexpr std::size_t saltKeyBytes = crypto_generichash_KEYBYTES;

std::string base64Of(const unsigned char* bytes, std::size_t size) {
  std::string text(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_ORIGINAL_NO_PADDING), '\0');
  sodium_bin2base64(text.data(), text.size(), bytes, size, sodium_base64_VARIANT_ORIGINAL_NO_PADDING);
  text.pop_back();
  return text;
}

// Moves a damaged key out of the way, under a name of its own, so that it can still be looked at or mended.
std::filesystem::path keepAside(const std::filesystem::path& file) {
  for (int copy = 1;; ++copy) {
    std::filesystem::path aside = file;
    aside += copy == 1 ? ".damaged" : fmt::format(".damaged-{}", copy);
    if (std::filesystem::exists(std::filesystem::symlink_status(aside))) continue;
    std::filesystem::rename(file, aside);
    return aside;
  }
}

std::string keyedHex(const std::string& key, std::string_view text, std::size_t bytes) {
  std::string digest(bytes, '\0'), hex(2 * bytes + 1, '\0');
  crypto_generichash(reinterpret_cast<unsigned char*>(digest.data()), digest.size(),
                     reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                     reinterpret_cast<const unsigned char*>(key.data()), key.size());
  sodium_bin2hex(hex.data(), hex.size(), reinterpret_cast<const unsigned char*>(digest.data()), digest.size());
  hex.pop_back();
  return hex;
}

// Where the key of the tags is kept, beside the database.
std::filesystem::path keyFileOf(const std::filesystem::path& database) {
  return std::filesystem::path(database).replace_extension(".key");
}

// What the database keeps of the key, to tell whether it is the one that the tags were made with.
std::string checkOf(const std::string& key) { return keyedHex(key, "the key of the tags", 16); }

}  // namespace

Services::Services(const std::filesystem::path& database, Options options)
    : options_(std::move(options)),
      db_(database),
      registers_(20, 1.0 / 30),
      failedLogins_(20, 1.0 / 30),
      failedNumbers_(200, 1.0 / 3),
      failedCodes_(20, 1.0 / 30) {
  if (sodium_init() < 0) throw DatabaseError("the password hashing cannot start");
  if (!options_.clock) {
    options_.clock = [] {
      return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    };
  }
  const std::vector<std::string>& scores = protocol::scoreFields();
  std::string columns = "idx INTEGER PRIMARY KEY, namex TEXT NOT NULL";
  for (std::size_t i = 2; i < scores.size(); ++i) columns += ", " + scores[i] + " INTEGER NOT NULL";
  db_.execute("CREATE TABLE IF NOT EXISTS players (" + columns + ")");
  for (int board = 1; board <= protocol::boards; ++board) {
    const std::string field(protocol::boardField(board));
    db_.execute(fmt::format("CREATE INDEX IF NOT EXISTS by_{0} ON players ({0} DESC, idx)", field));
  }
  db_.execute(
      "CREATE TABLE IF NOT EXISTS chat (id INTEGER PRIMARY KEY AUTOINCREMENT, channel INTEGER NOT NULL, namex TEXT, "
      "chatx TEXT, unitx INTEGER, skintonex INTEGER, levelnum INTEGER, stickerx INTEGER, accountx INTEGER, "
      "namecolor INTEGER, chatcolor INTEGER, bubblecolor INTEGER, timex TEXT)");
  db_.execute("CREATE INDEX IF NOT EXISTS chat_by_channel ON chat (channel, id DESC)");
  db_.execute(
      "CREATE TABLE IF NOT EXISTS accounts (id INTEGER PRIMARY KEY AUTOINCREMENT, accountx INTEGER NOT NULL, "
      "hash TEXT NOT NULL, record TEXT NOT NULL)");
  db_.execute("CREATE INDEX IF NOT EXISTS accounts_by_number ON accounts (accountx)");
  // Each copy has a tag, keyed from its number and password, by which a restore finds it without checking the hash
  // of every copy. Copies kept before there were tags, and those tagged under a key since lost, have none until
  // their password is next given. Each copy's hash is salted from its number, so that one hash worked out finds a
  // password's copy among all those of a number that have no tag; those kept before were salted each on its own.
  Database::Transaction migration(db_);
  const auto addColumn = [&](const std::string& name, const std::string& kind) {
    Statement there = db_.query("SELECT COUNT(*) FROM pragma_table_info('accounts') WHERE name = ?1");
    if (there.bind(1, name).step() && there.whole(0) == 0)
      db_.execute(fmt::format("ALTER TABLE accounts ADD COLUMN {} {}", name, kind));
  };
  addColumn("tag", "TEXT");
  addColumn("salted", "INTEGER NOT NULL DEFAULT 0");
  db_.execute("CREATE UNIQUE INDEX IF NOT EXISTS accounts_by_tag ON accounts (accountx, tag)");
  // Those without a tag, which are few while the key is kept, and which are searched through these alone however many
  // a number holds once it has been lost.
  db_.execute("CREATE INDEX IF NOT EXISTS accounts_untagged ON accounts (accountx, salted) WHERE tag IS NULL");
  db_.execute("CREATE INDEX IF NOT EXISTS accounts_untagged_by_hash ON accounts (accountx, hash) WHERE tag IS NULL");
  db_.execute("CREATE TABLE IF NOT EXISTS kept (name TEXT PRIMARY KEY, value TEXT NOT NULL)");
  saltKey_ = keyOfSalts();
  std::optional<std::string> keptCheck;
  {
    Statement kept = db_.query("SELECT value FROM kept WHERE name = 'tag key'");
    if (kept.step()) keptCheck = kept.text(0);
  }
  tagKey_ = keyOfTags(database, keptCheck);
  const std::string keyCheck = checkOf(tagKey_);
  if (keptCheck != keyCheck) {
    db_.execute("UPDATE accounts SET tag = NULL");
    db_.query("INSERT OR REPLACE INTO kept (name, value) VALUES ('tag key', ?1)").bind(1, keyCheck).run();
  }
  migration.commit();
  db_.execute(
      "CREATE TABLE IF NOT EXISTS codes (code INTEGER PRIMARY KEY, uses INTEGER NOT NULL, gems INTEGER NOT NULL, "
      "shells INTEGER NOT NULL, tickets INTEGER NOT NULL, tickets2 INTEGER NOT NULL)");
}

// The key as it is kept, or a new one where nothing depends on the old, or where the host has said to go on without
// it. `keptCheck` is the check of the key that the tags were made with. Called in the start's transaction.
std::string Services::keyOfTags(const std::filesystem::path& database, const std::optional<std::string>& keptCheck) {
  if (database == ":memory:") {
    std::string key(tagKeyBytes, '\0');
    randombytes_buf(key.data(), key.size());
    return key;
  }
  bool tagged = false;
  {
    Statement any = db_.query("SELECT EXISTS (SELECT 1 FROM accounts WHERE tag IS NOT NULL)");
    tagged = any.step() && any.whole(0) != 0;
  }
  const auto file = keyFileOf(database);
  const auto status = std::filesystem::symlink_status(file);
  const bool missing = !std::filesystem::exists(status) ||
                       (std::filesystem::is_regular_file(status) && std::filesystem::file_size(file) == 0);
  if (missing && tagged && !options_.newKey)
    throw LostKey(fmt::format("{} is missing, and the copies of the accounts were tagged with it", file.string()));
  std::string key;
  try {
    key = secretIn(file, tagKeyBytes);
  } catch (const KeyUnreadable& damaged) {
    if (!options_.newKey) throw LostKey(damaged.what());
    const std::filesystem::path aside = keepAside(file);
    key = secretIn(file, tagKeyBytes);
    if (options_.complain)
      options_.complain(fmt::format("{}: it is kept aside as {}, and a new one made", damaged.what(), aside.string()));
  }
  if (tagged && keptCheck && *keptCheck != checkOf(key)) {
    if (!options_.newKey)
      throw LostKey(fmt::format("{} is not the key that the copies of the accounts were tagged with", file.string()));
    if (options_.complain)
      options_.complain(
          fmt::format("the copies of the accounts were tagged with another key than {}: until each is "
                      "next restored or transferred, it is found by checking its hash",
                      file.string()));
  }
  return key;
}

// The key that each number's salt is made from, made at the first start. It is kept in the database, as salts are,
// so that it goes wherever the hashes go. Called in the start's transaction.
std::string Services::keyOfSalts() {
  {
    Statement kept = db_.query("SELECT value FROM kept WHERE name = 'salt key'");
    if (kept.step()) {
      const std::string hex = kept.text(0);
      std::string key(saltKeyBytes, '\0');
      std::size_t length = 0;
      if (sodium_hex2bin(reinterpret_cast<unsigned char*>(key.data()), key.size(), hex.data(), hex.size(), nullptr,
                         &length, nullptr) != 0 ||
          length != key.size())
        throw DatabaseError("the key of the salts is damaged");
      return key;
    }
  }
  std::string key(saltKeyBytes, '\0'), hex(2 * saltKeyBytes + 1, '\0');
  randombytes_buf(key.data(), key.size());
  sodium_bin2hex(hex.data(), hex.size(), reinterpret_cast<const unsigned char*>(key.data()), key.size());
  hex.pop_back();
  db_.query("INSERT INTO kept (name, value) VALUES ('salt key', ?1)").bind(1, hex).run();
  return key;
}

// The key first, so that the copies' tags are never found in a file without it.
void Services::copyInto(const std::filesystem::path& database) {
  const std::lock_guard guard(lock_);
  if (standsInTheWay(keyFileOf(database))) keepAside(keyFileOf(database));
  keepSecretIn(keyFileOf(database), tagKey_);
  db_.copyInto(database);
}

Answer Services::answer(std::string_view path, std::string_view body, std::string_view client) {
  using Handler = Answer (Services::*)(const Form&);
  using GuardedHandler = Answer (Services::*)(const Form&, std::string_view);
  const std::optional<Form> form = decodeForm(body);
  try {
    for (const auto& [where, handler] :
         {std::pair<std::string_view, Handler>{protocol::submitScores, &Services::submitScores},
          {protocol::fetchBoard, &Services::fetchBoard},
          {protocol::postChat, &Services::postChat},
          {protocol::fetchChat, &Services::fetchChat}}) {
      if (path == where) return form ? (this->*handler)(*form) : badInput();
    }
    for (const auto& [where, handler] :
         {std::pair<std::string_view, GuardedHandler>{protocol::registerAccount, &Services::registerAccount},
          {protocol::logIn, &Services::logIn},
          {protocol::redeemCode, &Services::redeem}}) {
      if (path != where) continue;
      const std::string guesser = guessingNetworkOf(client);
      if (form) return (this->*handler)(*form, guesser);
      // Unreadable posts count against the address as failures do.
      Throttle& throttle = where == protocol::registerAccount ? registers_
                           : where == protocol::logIn         ? failedLogins_
                                                              : failedCodes_;
      throttle.spend(guesser, options_.clock());
      return badInput();
    }
    return {404, ""};
  } catch (const TooManyWaiting&) {
    return busy();
  } catch (const std::exception& failure) {
    tellOnce(path, failure.what());
    return {500, ""};
  }
}

void Services::tellOnce(std::string_view path, const std::string& failure) {
  if (!options_.complain) return;
  {
    const std::lock_guard guard(lock_);
    if (told_.size() >= 100 || !told_.insert(failure).second) return;
  }
  options_.complain(fmt::format("{} failed: {}", path, failure));
}

Answer Services::submitScores(const Form& form) {
  const std::vector<std::string>& names = protocol::scoreFields();
  const auto fields = exactly(form, names);
  if (!fields) return badInput();
  std::vector<int64_t> numbers;
  for (const std::string& name : names) {
    if (name == "namex") continue;
    const bool neverWritten = name.starts_with("highscore") && std::stoi(name.substr(9)) >= 13;
    const auto number = checkedNumber(scoreRanges, name, fields->at(name), neverWritten ? least : 0, most);
    if (!number) return badInput();
    numbers.push_back(*number);
  }
  const std::string& name = fields->at("namex");
  if (!isShownText(name, protocol::longestName)) return badInput();

  static const std::string sql = [&] {
    std::string updates;
    for (std::size_t i = 1; i < names.size(); ++i) updates += (i > 1 ? ", " : "") + names[i] + "=excluded." + names[i];
    return fmt::format("INSERT INTO players ({}) VALUES ({}) ON CONFLICT (idx) DO UPDATE SET {}", joined(names),
                       placeholders(names.size()), updates);
  }();
  const std::lock_guard guard(lock_);
  Database::Transaction transaction(db_);
  {
    Statement insert = db_.query(sql);
    insert.bind(1, numbers[0]).bind(2, name);
    for (std::size_t i = 1; i < numbers.size(); ++i) insert.bind(static_cast<int>(i) + 2, numbers[i]);
    insert.run();
  }
  transaction.commit();
  return {200, ""};
}

Answer Services::fetchBoard(const Form& form) {
  static const std::vector<std::string> names{"systemCall", "leaderCall"};
  const auto fields = exactly(form, names);
  if (!fields || fields->at("systemCall") != "1") return badInput();
  const auto board = wholeIn(fields->at("leaderCall"), 1, protocol::boards);
  if (!board) return badInput();

  const std::vector<std::string>& columns = protocol::scoreFields();
  const std::string sql = fmt::format("SELECT {} FROM players ORDER BY {} DESC, idx LIMIT {}", joined(columns),
                                      protocol::boardField(static_cast<int>(*board)), protocol::boardRows);
  Form reply;
  {
    const std::lock_guard guard(lock_);
    Statement rows = db_.query(sql);
    for (int row = 0; rows.step(); ++row) {
      for (std::size_t c = 0; c < columns.size(); ++c) {
        reply.emplace_back(protocol::boardKey(columns[c], row), columns[c] == "namex"
                                                                    ? rows.text(static_cast<int>(c))
                                                                    : std::to_string(rows.whole(static_cast<int>(c))));
      }
    }
  }
  return {200, encodeForm(reply)};
}

Answer Services::postChat(const Form& form) {
  const auto fields = exactly(form, std::span<const std::string_view>(protocol::chatFields));
  if (!fields) return badInput();
  std::map<std::string, int64_t> numbers;
  for (const std::string_view name : protocol::chatFields) {
    if (name == "namex" || name == "chatx") continue;
    const auto number = checkedNumber(chatRanges, name, fields->find(name)->second, 0, most);
    if (!number) return badInput();
    numbers[std::string(name)] = *number;
  }
  const std::string &name = fields->at("namex"), &words = fields->at("chatx");
  if (!isShownText(name, protocol::longestName) || !isShownText(words, protocol::longestChatLine)) return badInput();
  if (words.empty() && numbers["stickerx"] == 1) return badInput();  // nothing to say

  const int channel = static_cast<int>(numbers["channelx"]);
  const std::lock_guard guard(lock_);
  Database::Transaction transaction(db_);
  db_.query(
         "INSERT INTO chat (channel, namex, chatx, unitx, skintonex, levelnum, stickerx, accountx, namecolor, "
         "chatcolor, bubblecolor, timex) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)")
      .bind(1, channel)
      .bind(2, name)
      .bind(3, words)
      .bind(4, numbers["unitx"])
      .bind(5, numbers["skintonex"])
      .bind(6, numbers["levelnum"])
      .bind(7, numbers["stickerx"])
      .bind(8, numbers["accountx"])
      .bind(9, numbers["namecolor"])
      .bind(10, numbers["chatcolor"])
      .bind(11, numbers["bubblecolor"])
      .bind(12, timeText())
      .run();
  db_.query(
         "DELETE FROM chat WHERE channel = ?1 AND id <= (SELECT id FROM chat WHERE channel = ?1 ORDER BY id DESC "
         "LIMIT 1 OFFSET ?2)")
      .bind(1, channel)
      .bind(2, keptChatLines)
      .run();
  transaction.commit();
  chatReplies_.erase(channel);
  return {200, ""};
}

Answer Services::fetchChat(const Form& form) {
  static const std::vector<std::string> names{"systemCall", "channelCall"};
  const auto fields = exactly(form, names);
  if (!fields || fields->at("systemCall") != "1") return badInput();
  const auto channel = wholeIn(fields->at("channelCall"), 1, protocol::channels);
  if (!channel) return badInput();
  std::shared_ptr<const std::string> reply;
  {
    const std::lock_guard guard(lock_);
    auto& cached = chatReplies_[static_cast<int>(*channel)];
    if (!cached) cached = std::make_shared<const std::string>(chatReply(static_cast<int>(*channel)));
    reply = cached;
  }
  return {200, *reply};
}

// Newest first. Called under the lock.
std::string Services::chatReply(int channel) {
  Statement rows = db_.query(
      "SELECT chatx, namex, unitx, skintonex, levelnum, stickerx, accountx, namecolor, chatcolor, bubblecolor, timex "
      "FROM chat WHERE channel = ?1 ORDER BY id DESC LIMIT ?2");
  rows.bind(1, channel).bind(2, protocol::chatRows);
  Form reply;
  for (int row = 0; rows.step(); ++row) {
    for (std::size_t c = 0; c < protocol::chatRowKeys.size(); ++c) {
      reply.emplace_back(fmt::format("{}{}", protocol::chatRowKeys[c], row), rows.text(static_cast<int>(c)));
    }
  }
  return encodeForm(reply);
}

std::string Services::timeText() const {
  const auto seconds = static_cast<std::time_t>(options_.clock());
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%d %b %H:%M", &parts);
  return text;
}

std::string Services::tagOf(int64_t account, std::string_view password) const {
  return keyedHex(tagKey_, fmt::format("{}\n{}", account, password), 32);
}

void Services::hashInTurn(std::string_view client, const std::function<void()>& work) {
  if (!options_.hashing) return work();
  std::exception_ptr failure;
  const bool ran = options_.hashing(client, [&] {
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
  });
  if (!ran) throw TooManyWaiting{};
  if (failure) std::rethrow_exception(failure);
}

// Salted from the number, so that every copy of one number is searched with the one hash; in the form that the
// hashing library writes and checks, so that such a hash is checked as any other is.
std::string Services::saltedHashOf(int64_t account, std::string_view password) {
  unsigned char salt[crypto_pwhash_SALTBYTES], digest[32];
  const std::string number = std::to_string(account);
  crypto_generichash(salt, sizeof salt, reinterpret_cast<const unsigned char*>(number.data()), number.size(),
                     reinterpret_cast<const unsigned char*>(saltKey_.data()), saltKey_.size());
  const auto ops = options_.quickHashes ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
  const auto memory = options_.quickHashes ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
  ++hashings_;
  if (crypto_pwhash(digest, sizeof digest, password.data(), password.size(), salt, ops, memory,
                    crypto_pwhash_ALG_ARGON2ID13) != 0)
    throw std::runtime_error("a password hash could not be worked out, for want of memory");
  return fmt::format("{}v=19$m={},t={},p=1${}${}", crypto_pwhash_argon2id_STRPREFIX, memory / 1024, ops,
                     base64Of(salt, sizeof salt), base64Of(digest, sizeof digest));
}

std::string Services::hashOf(int64_t account, std::string_view password, std::string_view client) {
  std::string hash;
  hashInTurn(client, [&] { hash = saltedHashOf(account, password); });
  return hash;
}

// The copy kept under this password: the one of its tag, or else one without a tag that the password opens. Those
// salted from their number are searched all at once, with the one hash that `worked` is given; of those kept before,
// only the newest few have their hashes checked. The hashing is done outside the lock, so that the chat and the boards
// go on meanwhile.
std::optional<Services::Copy> Services::copyFor(int64_t account, std::string_view password, const std::string& tag,
                                                std::string_view client, std::string* worked) {
  bool salted = false;
  std::vector<Copy> older;
  {
    const std::lock_guard guard(lock_);
    Statement found = db_.query("SELECT id, hash, record, salted FROM accounts WHERE accountx = ?1 AND tag = ?2");
    found.bind(1, account).bind(2, tag);
    if (found.step()) return Copy{found.whole(0), found.text(1), found.text(2), true, found.whole(3) != 0};
    Statement any = db_.query(
        "SELECT EXISTS (SELECT 1 FROM accounts INDEXED BY accounts_untagged WHERE accountx = ?1 AND tag IS NULL AND "
        "salted = 1)");
    salted = any.bind(1, account).step() && any.whole(0) != 0;
    Statement rows = db_.query(
        "SELECT id, hash, record FROM accounts INDEXED BY accounts_untagged WHERE accountx = ?1 AND tag IS NULL AND "
        "salted = 0 ORDER BY id DESC LIMIT ?2");
    rows.bind(1, account).bind(2, untaggedChecked);
    while (rows.step()) older.push_back({rows.whole(0), rows.text(1), rows.text(2), false, false});
  }
  if (!salted && older.empty()) return std::nullopt;
  std::optional<Copy> opened;
  hashInTurn(client, [&] {
    if (salted) {
      std::string hash = saltedHashOf(account, password);
      {
        const std::lock_guard guard(lock_);
        Statement found = db_.query(
            "SELECT id, record FROM accounts INDEXED BY accounts_untagged_by_hash WHERE accountx = ?1 AND tag IS NULL "
            "AND hash = ?2 AND salted = 1 ORDER BY id DESC LIMIT 1");
        found.bind(1, account).bind(2, hash);
        if (found.step()) opened = Copy{found.whole(0), hash, found.text(1), false, true};
      }
      if (worked) *worked = std::move(hash);
      if (opened) return;
    }
    for (Copy& copy : older) {
      ++hashings_;
      if (crypto_pwhash_str_verify(copy.hash.c_str(), password.data(), password.size()) != 0) continue;
      opened = std::move(copy);
      return;
    }
  });
  return opened;
}

Answer Services::registerAccount(const Form& form, std::string_view client) {
  if (!registers_.take(client, options_.clock())) return tooMany();
  const std::vector<std::string>& names = protocol::accountFields();
  const auto fields = exactly(form, names);
  if (!fields) return badInput();
  const std::optional<Form> record = recordToKeep(*fields, names);
  if (!record) return badInput();
  if (!protocol::isPlayableRecord([&](const std::string& name) { return std::stoll(fields->at(name)); }))
    return badInput();
  // An empty password would let anyone who knows the number restore the game; one that shows nothing, nearly anyone.
  const std::string& password = fields->at("passx");
  if (!isPassword(password)) return badInput();
  const int64_t account = std::stoll(fields->at("accountx"));

  // Another password makes another copy, and never replaces or locks away one kept under the first. Each is kept
  // with its hash salted from the number: a copy kept before is hashed so again, once.
  const std::string tag = tagOf(account, password);
  std::string hash;
  const std::optional<Copy> same = copyFor(account, password, tag, client, &hash);
  if (same && same->salted) hash = same->hash;
  if (hash.empty()) hash = hashOf(account, password, client);
  const std::lock_guard guard(lock_);
  Database::Transaction transaction(db_);
  if (same && !same->tagged)
    db_.query("UPDATE OR IGNORE accounts SET tag = ?1 WHERE id = ?2").bind(1, tag).bind(2, same->id).run();
  // Two transfers under one new password at once make one copy, the later record winning.
  db_.query(
         "INSERT INTO accounts (accountx, hash, record, tag, salted) VALUES (?1, ?2, ?3, ?4, 1) "
         "ON CONFLICT (accountx, tag) DO UPDATE SET record = excluded.record, hash = excluded.hash, salted = 1")
      .bind(1, account)
      .bind(2, hash)
      .bind(3, encodeForm(*record))
      .bind(4, tag)
      .run();
  transaction.commit();
  return result(protocol::granted);
}

Answer Services::logIn(const Form& form, std::string_view client) {
  const double now = options_.clock();
  // Each restore takes its place in the allowances before its password is checked, so that many under way at once
  // cannot all pass on what is left for one; a right password gives it back.
  Taken byClient(failedLogins_, client, now);
  if (!byClient.taken()) return tooMany();
  static const std::vector<std::string> names{"systemCall", "accountx", "passx"};
  const auto fields = exactly(form, names);
  const auto account = fields ? wholeIn(fields->at("accountx"), 0, highestNumber) : std::nullopt;
  if (!account || fields->at("systemCall") != "checkLogin" ||
      !isShortText(fields->at("passx"), protocol::longestPassword)) {
    byClient.keep();
    return badInput();
  }
  // Guesses at one number from many addresses are held back too; while they are, its owner's password waits as
  // well, or the holding back would tell a right guess from a wrong one.
  Taken byNumber(failedNumbers_, std::to_string(*account), now);
  if (!byNumber.taken()) return tooMany();
  const std::string& password = fields->at("passx");
  const std::string tag = tagOf(*account, password);
  const std::optional<Copy> copy = copyFor(*account, password, tag, client);
  if (!copy) {
    byClient.keep();
    byNumber.keep();
    return result(protocol::refused);
  }
  if (!copy->tagged) {
    const std::lock_guard guard(lock_);
    Database::Transaction transaction(db_);
    db_.query("UPDATE OR IGNORE accounts SET tag = ?1 WHERE id = ?2").bind(1, tag).bind(2, copy->id).run();
    transaction.commit();
  }
  Form reply{{"systemResult", std::to_string(protocol::granted)}, {"xpassx", password}};
  for (auto& [name, value] : decodeForm(copy->record).value_or(Form{})) {
    // A name kept before names had to show something, one of spaces say, goes back as none given: the game takes
    // no copy under a name that it would refuse, and the copy is still the player's.
    if (name == "namex" && !isShownText(value, protocol::longestName)) value.clear();
    reply.emplace_back("x" + name, std::move(value));
  }
  return {200, encodeForm(reply)};
}

Answer Services::redeem(const Form& form, std::string_view client) {
  const double now = options_.clock();
  if (!failedCodes_.allows(client, now)) return tooMany();
  static const std::vector<std::string> names{"systemCall", "promocode"};
  const auto fields = exactly(form, names);
  const auto number = fields ? wholeIn(fields->at("promocode"), 0, highestNumber) : std::nullopt;
  if (!number || fields->at("systemCall") != "checkLogin") {
    failedCodes_.spend(client, now);
    return badInput();
  }
  std::optional<Code> granted;
  if (!isBuiltIn(*number)) {
    const std::lock_guard guard(lock_);
    Database::Transaction transaction(db_);
    Statement use = db_.query(
        "UPDATE codes SET uses = uses - 1 WHERE code = ?1 AND uses > 0 RETURNING gems, shells, tickets, tickets2");
    use.bind(1, *number);
    if (use.step()) granted = Code{*number, 0, use.whole(0), use.whole(1), use.whole(2), use.whole(3)};
    use.run();
    transaction.commit();
  }
  if (!granted) {
    failedCodes_.spend(client, now);
    return result(protocol::refused);
  }
  return {200, encodeForm({{"systemResult", std::to_string(protocol::granted)},
                           {"xgems", std::to_string(granted->gems)},
                           {"xshells", std::to_string(granted->shells)},
                           {"xtickets", std::to_string(granted->tickets)},
                           {"xtickets2", std::to_string(granted->tickets2)}})};
}

bool Services::isBuiltIn(int64_t code) const {
  return std::ranges::find(options_.builtInCodes, code) != options_.builtInCodes.end();
}

bool Services::addCode(const Code& code) {
  if (isBuiltIn(code.number)) return false;
  const std::lock_guard guard(lock_);
  Database::Transaction transaction(db_);
  db_.query(
         "INSERT OR REPLACE INTO codes (code, uses, gems, shells, tickets, tickets2) VALUES (?1, ?2, ?3, ?4, ?5, ?6)")
      .bind(1, code.number)
      .bind(2, code.uses)
      .bind(3, code.gems)
      .bind(4, code.shells)
      .bind(5, code.tickets)
      .bind(6, code.tickets2)
      .run();
  transaction.commit();
  return true;
}

}  // namespace solvane::services
