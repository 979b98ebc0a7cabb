#include "platform/storage/store.h"

#include <cerrno>
#include <stdexcept>
#include <system_error>

#include <fmt/core.h>
#include <sqlite3.h>

#include "platform/assets/files.h"
#include "platform/complain.h"
#include "platform/owned.h"
#include "platform/storage/data_folder.h"

namespace solvane {

namespace fs = std::filesystem;

namespace {

// The file can be read, but what it holds is not a sound store.
class Damage : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The file cannot take what is written to it.
class Unwritten : public std::runtime_error {
public:
  Unwritten(Store::Trouble why, const std::string& what) : std::runtime_error(what), trouble(why) {}
  Store::Trouble trouble;
};

using Statement = Owned<sqlite3_stmt, sqlite3_finalize>;

bool isFull(int error) { return error == ENOSPC || error == EFBIG || error == EDQUOT; }

Store::Trouble troubleOf(const std::runtime_error& error) {
  if (const auto* unwritten = dynamic_cast<const Unwritten*>(&error)) return unwritten->trouble;
  const auto* system = dynamic_cast<const std::system_error*>(&error);
  const bool full = system && system->code().category() == std::generic_category() && isFull(system->code().value());
  return full ? Store::Trouble::diskFull : Store::Trouble::cannotWrite;
}

Value valueIn(const Statement& row, int column) {
  switch (sqlite3_column_type(row.get(), column)) {
    case SQLITE_INTEGER: return int64_t{sqlite3_column_int64(row.get(), column)};
    case SQLITE_FLOAT: return sqlite3_column_double(row.get(), column);
    case SQLITE_TEXT: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row.get(), column));
      return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(row.get(), column)));
    }
    default: return {};
  }
}

void bindTo(const Statement& statement, int index, const Value& value) {
  if (const auto* whole = std::get_if<int64_t>(&value)) sqlite3_bind_int64(statement.get(), index, *whole);
  if (const auto* real = std::get_if<double>(&value)) sqlite3_bind_double(statement.get(), index, *real);
  if (const auto* text = std::get_if<std::string>(&value)) {
    sqlite3_bind_text(statement.get(), index, text->data(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
  }
}

}  // namespace

class Store::Database {
public:
  explicit Database(const fs::path& file) : file_(file) {
    sqlite3* opened = nullptr;
    const int result = sqlite3_open_v2(file.c_str(), &opened, SQLITE_OPEN_READWRITE, nullptr);
    handle_.reset(opened);
    check(result);
    run("PRAGMA synchronous = EXTRA");
    version_ = version();
  }

  // The bytes of a whole store file with these contents.
  static std::string fileOf(const Contents& contents) {
    Database draft(":memory:");
    draft.run("CREATE TABLE store (key TEXT PRIMARY KEY, value) WITHOUT ROWID");
    draft.write(contents, contents, true);
    sqlite3_int64 size = 0;
    const Owned<unsigned char, sqlite3_free> bytes(sqlite3_serialize(draft.handle_.get(), "main", &size, 0));
    if (!bytes) throw std::bad_alloc();
    return {bytes.get(), bytes.get() + size};
  }

  Contents read() const {
    const Statement verdict = prepare("PRAGMA integrity_check");
    if (!step(verdict) || valueIn(verdict, 0) != Value("ok")) throw Damage("it fails its integrity check");
    // SQLite pads a last page that has been cut short, and may notice nothing.
    const Statement size = prepare("SELECT page_count * page_size FROM pragma_page_count, pragma_page_size");
    if (!step(size) || valueIn(size, 0) > Value(static_cast<int64_t>(fs::file_size(file_))))
      throw Damage("it is cut short");

    Contents contents;
    for (const Statement rows = prepare("SELECT key, value FROM store"); step(rows);) {
      if (const Value key = valueIn(rows, 0); const auto* name = std::get_if<std::string>(&key)) {
        contents[*name] = valueIn(rows, 1);
      }
    }
    return contents;
  }

  // Writes the changes into the file, or makes it hold `all` and nothing else: with `whole`, or where something else
  // has written to it since this handle last did, such as an older save copied over it.
  void write(const Contents& changes, const Contents& all, bool whole) try {
    run("BEGIN IMMEDIATE");
    whole = whole || version() != version_;
    if (whole) run("DELETE FROM store");
    const Statement put = prepare("REPLACE INTO store VALUES (?, ?)"),
                    drop = prepare("DELETE FROM store WHERE key = ?");
    for (const auto& [key, value] : whole ? all : changes) {
      const Statement& statement = value == Value() ? drop : put;
      bindTo(statement, 1, key);
      bindTo(statement, 2, value);
      step(statement);
      sqlite3_reset(statement.get());
    }
    run("COMMIT");
    version_ = version();
  } catch (...) {
    sqlite3_exec(handle_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }

private:
  Statement prepare(const char* sql) const {
    sqlite3_stmt* statement = nullptr;
    check(sqlite3_prepare_v2(handle_.get(), sql, -1, &statement, nullptr));
    return Statement(statement);
  }

  bool step(const Statement& statement) const { return check(sqlite3_step(statement.get())) == SQLITE_ROW; }
  void run(const char* sql) const { step(prepare(sql)); }

  // Changes whenever another has written to the file, and only then.
  Value version() const {
    const Statement version = prepare("PRAGMA data_version");
    step(version);
    return valueIn(version, 0);
  }

  int check(int result) const {
    if (result == SQLITE_OK || result == SQLITE_ROW || result == SQLITE_DONE) return result;
    const char* reason = sqlite3_errmsg(handle_.get());
    // The statements are sound, so a plain error means that the table is not what it should be.
    if (result == SQLITE_CORRUPT || result == SQLITE_NOTADB || result == SQLITE_ERROR) throw Damage(reason);
    const bool full = result == SQLITE_FULL || isFull(sqlite3_system_errno(handle_.get()));
    throw Unwritten(full ? Store::Trouble::diskFull : Store::Trouble::cannotWrite,
                    fmt::format("{}: {}", file_.string(), reason));
  }

  fs::path file_;
  Owned<sqlite3, sqlite3_close> handle_;
  Value version_;
};

Store::Store(fs::path file, std::function<void()> ready) : file_(std::move(file)) {
  if (ready) checks_.emplace(nextCheck_++, std::move(ready));
  for (std::string_view suffix : {"", "-journal", ".good"}) try {
      clearTheWay(suffix);
    } catch (const std::system_error& error) {
      complain("{}; playing on, and saving once it can be", error.what());
    }
  // What still stands in the way keeps the file from being read, and the first flush that can moves it.
  const bool blocked = standsInTheWay(file_) || standsInTheWay(sibling("-journal"));
  // A new file appears whole, so one that lacks its table has been damaged. One that has gone while its good copy is
  // still there was no new game: the copy takes its place.
  if (blocked || !fs::exists(file_)) {
    const std::string_view trouble = blocked ? "cannot be read" : "is missing";
    Contents rescued;
    if (fs::exists(sibling(".good"))) try {
        rescued = Database(sibling(".good")).read();
        complain("{} {}; loaded the last good copy", file_.string(), trouble);
      } catch (const std::runtime_error& damage) {
        complain("{} {}, and its good copy is damaged ({}); starting afresh", file_.string(), trouble, damage.what());
      }
    if (blocked) {
      flushed_ = std::move(rescued);
      return;
    }
    try {
      dropJournal();
      writeFileSafely(file_, Database::fileOf(rescued));
    } catch (const std::system_error&) {
      flushed_ = std::move(rescued);  // the first flush that can makes the file
      return;
    }
  }
  try {
    open();
  } catch (const Damage& damage) {
    recover(damage.what());
  }
  renewGoodCopy();
}

Store::Dependency::Dependency(Store& store, std::function<void()> check) : store_(store), number_(store.nextCheck_++) {
  store_.checks_.emplace(number_, std::move(check));
}

Store::Dependency::~Dependency() { store_.checks_.erase(number_); }

Store::~Store() {
  if (database_) renewGoodCopy();
}

void Store::open() {
  database_ = std::make_unique<Database>(file_);
  opened_ = FileIdentity::at(file_);
  flushed_ = database_->read();
}

bool Store::moved() const { return !opened_.stillAt(file_); }

void Store::recover(std::string_view damage) {
  database_.reset();
  Contents rescued;
  std::string_view outcome = "loaded the last good copy";
  try {
    rescued = Database(sibling(".good")).read();
  } catch (const std::runtime_error&) {
    outcome = "there is no good copy, so starting afresh";
  }
  fs::path aside;
  try {
    // Copied rather than moved: should we be killed here, the next start must not find a store simply missing.
    aside = setAside(file_);
    if (fs::exists(sibling("-journal"))) fs::rename(sibling("-journal"), aside.string() + "-journal");
  } catch (const std::system_error& error) {
    complain("{} is damaged ({}); {}; saving once it can be set aside ({})", file_.string(), damage, outcome,
             error.what());
    flushed_ = std::move(rescued);
    return;
  }
  complain("{} is damaged ({}); set aside as {}; {}", file_.string(), damage, aside.filename().string(), outcome);
  try {
    writeFileSafely(file_, Database::fileOf(rescued));
  } catch (const std::system_error&) {
    // Kept already: the first flush that can makes the file anew, rather than set this one aside again.
    std::error_code ignored;
    fs::remove(file_, ignored);
    flushed_ = std::move(rescued);
    return;
  }
  open();
}

// Found damaged by a flush: the store still holds all that the file should, and writes it into a new one.
void Store::replaceDamaged(std::string_view damage) {
  database_.reset();
  const fs::path aside = setAside(file_);
  if (fs::exists(sibling("-journal"))) fs::rename(sibling("-journal"), aside.string() + "-journal");
  // So that a flush that fails from here on makes a new file, rather than set this one aside again.
  fs::remove(file_);
  complain("{} is damaged ({}); set aside as {}; saving all that the game holds in a new one", file_.string(), damage,
           aside.filename().string());
  writeWhole();
}

void Store::renewGoodCopy() const try {
  clearTheWay(".good");
  const std::string copy = Database::fileOf(flushed_);
  if (!fs::exists(sibling(".good")) || readFile(sibling(".good")) != copy) writeFileSafely(sibling(".good"), copy);
} catch (const std::exception& error) {
  complain("cannot keep a spare copy of the save: {}", error.what());
}

// Whatever stands at FILE + suffix and is not a file, such as a folder or a link, is kept as FILE.damaged-N.
void Store::clearTheWay(std::string_view suffix) const {
  const fs::path path = sibling(suffix);
  if (!standsInTheWay(path)) return;
  const fs::path aside = setAside(path);
  complain("{} is not a file; set aside as {}", path.string(), aside.filename().string());
}

// A journal left beside a file that has gone belonged to that file.
void Store::dropJournal() const {
  std::error_code ignored;
  if (!standsInTheWay(sibling("-journal"))) fs::remove(sibling("-journal"), ignored);
}

Value Store::get(std::string_view key) const {
  for (const Contents* layer : {&changed_, &flushed_}) {
    if (const auto found = layer->find(key); found != layer->end()) return found->second;
  }
  return {};
}

void Store::set(std::string_view key, Value value) {
  if (get(key) != value) changed_[std::string(key)] = std::move(value);
}

bool Store::flush() try {
  const bool whole = !database_ || failed_ || moved();
  if (changed_.empty() && !whole) return true;
  for (const auto& [number, check] : checks_) check();
  for (std::string_view suffix : {"", "-journal"}) clearTheWay(suffix);
  try {
    if (whole || moved()) {
      writeWhole();
    } else {
      Contents all = held();
      database_->write(changed_, all, false);
      flushed_ = std::move(all);
      changed_.clear();
    }
  } catch (const Damage& damage) {
    replaceDamaged(damage.what());
  }
  failed_ = false;
  trouble_ = Trouble::none;
  return true;
} catch (const std::runtime_error& error) {
  failed_ = true;
  trouble_ = troubleOf(error);
  complain("the game could not be saved: {}", error.what());
  return false;
}

// Into the file that stands at the path now, or into a new one where none does.
void Store::writeWhole() {
  const Contents whole = held();
  database_.reset();
  if (!fs::exists(file_)) {
    dropJournal();
    writeFileSafely(file_, Database::fileOf(whole));
    database_ = std::make_unique<Database>(file_);
  } else {
    database_ = std::make_unique<Database>(file_);
    database_->write(whole, whole, true);
  }
  opened_ = FileIdentity::at(file_);
  flushed_ = whole;
  changed_.clear();
}

Store::Contents Store::onDisk() const { return Database(file_).read(); }

Store::Contents Store::held() const {
  Contents contents = flushed_;
  for (const auto& [key, value] : changed_) contents[key] = value;
  std::erase_if(contents, [](const auto& entry) { return entry.second == Value(); });
  return contents;
}

}  // namespace solvane
