// The folder that holds one player's files, claimed for as long as this object lives.
#pragma once

#include <filesystem>
#include <string_view>

#include "platform/storage/data_file.h"

namespace solvane {

class DataFolder {
public:
  // Creates it if need be. Throws if it cannot be made, or if another running game has claimed it. One that cannot
  // be written to is told on stderr, and the game plays on: `reclaim` claims it once it can be.
  explicit DataFolder(const std::filesystem::path& path);
  DataFolder(const DataFolder&) = delete;
  DataFolder& operator=(const DataFolder&) = delete;
  ~DataFolder();

  // Where the desktop's conventions put it.
  static std::filesystem::path usual();

  std::filesystem::path operator/(std::string_view file) const { return path_ / file; }

  // Called before anything is written: makes the folder again if it has gone, and claims it again if its lock has
  // gone with it. Throws if it cannot, as when another game has claimed the folder made anew.
  void reclaim();

private:
  bool holdsLock() const;
  void claim();

  std::filesystem::path path_;
  int lock_ = -1;
};

}  // namespace solvane
