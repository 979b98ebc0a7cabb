#include "services/database.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include "platform/storage/data_file.h"
#include "services/private_files.h"

namespace solvane::services {
namespace {

// Says what failed, and what the system said of it: a full disk, say.
[[noreturn]] void fail(sqlite3* db, std::string_view what) {
  std::string text = std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "no database");
  if (const int error = db ? sqlite3_system_errno(db) : 0; error != 0)
    text += std::string(" (") + std::strerror(error) + ")";
  throw DatabaseError(text, db ? sqlite3_errcode(db) & 0xff : 0);
}

}  // namespace

bool DatabaseError::spoilt() const { return code == SQLITE_NOTADB || code == SQLITE_CORRUPT; }

Statement::~Statement() {
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
}

Statement& Statement::bind(int index, int64_t value) {
  if (sqlite3_bind_int64(statement_, index, value) != SQLITE_OK) fail(db_, "bind");
  return *this;
}

Statement& Statement::bind(int index, std::string_view value) {
  if (sqlite3_bind_text(statement_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT) != SQLITE_OK)
    fail(db_, "bind");
  return *this;
}

bool Statement::step() {
  const int result = sqlite3_step(statement_);
  if (result == SQLITE_ROW) return true;
  if (result == SQLITE_DONE) return false;
  fail(db_, "step");
}

int64_t Statement::whole(int column) const { return sqlite3_column_int64(statement_, column); }

std::string Statement::text(int column) const {
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  return bytes ? std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column))) : std::string();
}

Database::Database(const std::filesystem::path& file) {
  if (file != ":memory:") {
    // The file is made private before SQLite opens it, as its write-ahead files take its permissions when they are
    // made; those that a server left before it was private are closed too.
    makePrivateFile(file);
    for (const char* beside : {"-wal", "-shm", "-journal"}) keepPrivateIfThere(file.string() + beside);
  }
  if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK) {
    const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    const int code = db_ ? sqlite3_errcode(db_) & 0xff : SQLITE_NOMEM;
    sqlite3_close(db_);
    throw DatabaseError("cannot open " + file.string() + ": " + message, code);
  }
  sqlite3_busy_timeout(db_, 5000);
  try {
    // A reply is sent only after its commit has reached the disk.
    execute("PRAGMA journal_mode=WAL");
    execute("PRAGMA synchronous=FULL");
  } catch (...) {
    sqlite3_close(db_);  // a file that is not a database, say: it is not held open
    throw;
  }
}

Database::~Database() {
  for (const auto& [sql, statement] : statements_) sqlite3_finalize(statement);
  sqlite3_close(db_);
}

void Database::execute(std::string_view sql) {
  if (sqlite3_exec(db_, std::string(sql).c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) fail(db_, "run");
}

Statement Database::query(const std::string& sql) {
  auto found = statements_.find(sql);
  if (found == statements_.end()) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK)
      fail(db_, "prepare");
    found = statements_.emplace(sql, statement).first;
  }
  return {db_, found->second};
}

int64_t Database::changes() const { return sqlite3_changes64(db_); }

// Into a private file beside it first, so that no copy cut short stands at the path.
void Database::copyInto(const std::filesystem::path& file) {
  const std::filesystem::path made = file.string() + ".new";
  if (standsInTheWay(made)) setAside(made);
  std::filesystem::remove(made);
  makePrivateFile(made);
  try {
    query("VACUUM INTO ?1").bind(1, made.string()).run();
    const int copy = open(made.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    const bool synced = copy >= 0 && fsync(copy) == 0;
    const int error = errno;
    if (copy >= 0) close(copy);
    if (!synced) throw DatabaseError("cannot write " + made.string() + ": " + std::strerror(error));
    std::filesystem::rename(made, file);
  } catch (...) {
    std::error_code ignored;
    std::filesystem::remove(made, ignored);
    throw;
  }
  // The new name, on the disk too.
  const int folder = open(std::filesystem::absolute(file).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    fsync(folder);
    close(folder);
  }
}

void Database::rollback() noexcept { sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr); }

}  // namespace solvane::services
