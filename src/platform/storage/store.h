// A key-value store in one SQLite file. Changes stay in memory until a flush writes all of them, or none.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/storage/data_file.h"
#include "platform/storage/value.h"

namespace solvane {

class Store {
public:
  using Contents = std::map<std::string, Value, std::less<>>;

  // Creates the file if there is none. A damaged file is set aside as FILE.damaged-N (the newest few are kept), and
  // FILE.good, a copy renewed at each clean opening and closing, takes its place, as it does that of a file that has
  // gone. Whatever stands in place of the file, of its journal or of its good copy and is not a file, such as a
  // folder, is set aside whole in the same way. One that cannot be made is held in memory until a flush can make it.
  // `ready`, when given, comes before each flush and may throw to keep it from the disk: it makes sure of what the
  // file depends on.
  explicit Store(std::filesystem::path file, std::function<void()> ready = {});
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;
  ~Store();

  // Keeps another check before each flush, after those made before it, for as long as it lives; the store must
  // outlive it. Like `ready`, it may throw to keep the flush from the disk.
  class Dependency {
  public:
    Dependency(Store& store, std::function<void()> check);
    Dependency(const Dependency&) = delete;
    Dependency& operator=(const Dependency&) = delete;
    ~Dependency();

  private:
    Store& store_;
    int number_;
  };

  // A key without a value is absent: setting one to nothing removes it.
  Value get(std::string_view key) const;
  void set(std::string_view key, Value value);

  // What kept the last flush from the disk.
  enum class Trouble { none, diskFull, cannotWrite };

  // Returns once the changes are on the disk. A failure is told on stderr, and the changes wait for the next flush,
  // which opens the file again and writes all that the store holds: the file may have gone, or been made anew, since.
  // A file found damaged, or something other than a file in its place, is set aside, and all that the store holds
  // is written into a new one.
  bool flush();
  // Of the last flush that wrote anything: none once one has succeeded.
  Trouble trouble() const { return trouble_; }

  // What the file holds now.
  Contents onDisk() const;
  // What the store holds now, flushed or not.
  Contents held() const;

private:
  class Database;

  void open();
  bool moved() const;
  void writeWhole();
  void recover(std::string_view damage);
  void replaceDamaged(std::string_view damage);
  void renewGoodCopy() const;
  void clearTheWay(std::string_view suffix) const;
  void dropJournal() const;
  std::filesystem::path sibling(std::string_view suffix) const { return file_.string() + std::string(suffix); }

  std::filesystem::path file_;
  // What comes before each flush, in the order made.
  std::map<int, std::function<void()>> checks_;
  int nextCheck_ = 0;
  std::unique_ptr<Database> database_;
  // Which file the database is, to tell when another has taken its place.
  FileIdentity opened_;
  Contents flushed_, changed_;
  bool failed_ = false;
  Trouble trouble_ = Trouble::none;
};

}  // namespace solvane
