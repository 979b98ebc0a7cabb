// A key-value store in one SQLite file. Changes stay in memory until a flush writes all of them, or none.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/storage/value.h"

namespace solvane {

class Store {
public:
  using Contents = std::map<std::string, Value, std::less<>>;

  // Creates the file if there is none. A damaged file is set aside as FILE.damaged-N (the newest few are kept), and
  // FILE.good, a copy renewed at each clean opening and closing, takes its place, as it does that of a file that has
  // gone. Throws if the folder cannot be used.
  explicit Store(std::filesystem::path file);
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;
  ~Store();

  // A key without a value is absent: setting one to nothing removes it.
  Value get(std::string_view key) const;
  void set(std::string_view key, Value value);

  // What kept the last flush from the disk.
  enum class Trouble { none, diskFull, cannotWrite };

  // Returns once the changes are on the disk. A failure is told on stderr, and the changes wait for the next flush.
  bool flush();
  // Of the last flush that wrote anything: none once one has succeeded.
  Trouble trouble() const { return trouble_; }

  // What the file holds now.
  Contents onDisk() const;

private:
  class Database;

  void open();
  void recover(std::string_view damage);
  void renewGoodCopy() const;
  std::filesystem::path sibling(std::string_view suffix) const { return file_.string() + std::string(suffix); }

  std::filesystem::path file_;
  std::unique_ptr<Database> database_;
  Contents flushed_, changed_;
  Trouble trouble_ = Trouble::none;
};

}  // namespace solvane
