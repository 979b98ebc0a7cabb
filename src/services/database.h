// A thin hold on SQLite: one connection, its prepared statements, and transactions. Every query is parameterised.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace solvane::services {

struct DatabaseError : std::runtime_error {
  explicit DatabaseError(const std::string& what, int code = 0) : std::runtime_error(what), code(code) {}

  // SQLite's primary result code, where it gave one.
  int code;
  // Whether the file is not a database, or is one damaged beyond use.
  bool spoilt() const;
};

class Statement {
public:
  Statement(sqlite3* db, sqlite3_stmt* statement) : db_(db), statement_(statement) {}
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();  // resets, so that it can be run again

  Statement& bind(int index, int64_t value);
  Statement& bind(int index, std::string_view value);

  // Runs to the next row: false when there is none.
  bool step();
  void run() {
    while (step()) {
    }
  }

  int64_t whole(int column) const;
  std::string text(int column) const;

private:
  sqlite3* db_;
  sqlite3_stmt* statement_;
};

class Database {
public:
  // ":memory:" keeps nothing after the end. A file, and the files beside it, are made readable by their owner alone.
  explicit Database(const std::filesystem::path& file);
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
  ~Database();

  void execute(std::string_view sql);

  // A statement made once and kept; run it before asking for another of the same text.
  Statement query(const std::string& sql);

  int64_t changes() const;

  // Writes all that the database holds into a new file, readable by its owner alone, that takes the place of
  // whatever is at `file` once it is whole and on the disk; it can still be read when its own file has gone from the
  // folder. Throws, leaving `file` as it was, if the copy cannot be made.
  void copyInto(const std::filesystem::path& file);

  // Commits at the end of the scope, durably, unless an exception leaves it.
  class Transaction {
  public:
    explicit Transaction(Database& db) : db_(db) { db_.execute("BEGIN IMMEDIATE"); }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction() {
      if (!done_) db_.rollback();
    }
    void commit() {
      db_.execute("COMMIT");
      done_ = true;
    }

  private:
    Database& db_;
    bool done_ = false;
  };

private:
  void rollback() noexcept;

  sqlite3* db_ = nullptr;
  std::map<std::string, sqlite3_stmt*, std::less<>> statements_;
};

}  // namespace solvane::services
