#include "platform/storage/data_folder.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <fmt/core.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/complain.h"

namespace solvane {

namespace fs = std::filesystem;

namespace {

constexpr mode_t ownerOnly = 0600;

[[noreturn]] void failToWrite(const fs::path& path, int error) {
  throw std::system_error(error, std::generic_category(), fmt::format("cannot write to {}", path.string()));
}

// Takes the lock on the open file and returns it, or throws if another game holds it.
int claimed(int lock, const fs::path& folder) {
  if (flock(lock, LOCK_EX | LOCK_NB) == 0) return lock;
  close(lock);
  throw std::runtime_error(fmt::format("another Solvane is already running with the data folder {}", folder.string()));
}

}  // namespace

DataFolder::DataFolder(const fs::path& path) : path_(fs::absolute(path)) {
  std::error_code error;
  fs::create_directories(path_, error);
  if (error) failToWrite(path_, error.value());
  try {
    claim();
  } catch (const std::system_error& unwritable) {
    // A lock that is there still keeps a second game out, even when it can only be read.
    if (const int lock = open((path_ / "lock").c_str(), O_RDONLY | O_CLOEXEC); lock >= 0) lock_ = claimed(lock, path_);
    complain("{}; playing on, and saving once it can be written to", unwritable.what());
  }
}

DataFolder::~DataFolder() {
  if (lock_ >= 0) close(lock_);
}

void DataFolder::reclaim() {
  if (!holdsLock()) claim();
}

// Whether the lock held is the file that stands in the folder now.
bool DataFolder::holdsLock() const { return lock_ >= 0 && FileIdentity::of(lock_).stillAt(path_ / "lock"); }

// A folder that has gone while the game runs is the game's own to make again, as it made it at the start.
void DataFolder::claim() {
  std::error_code error;
  fs::create_directories(path_, error);
  if (error) failToWrite(path_, error.value());
  const int lock = open((path_ / "lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, ownerOnly);
  if (lock < 0) failToWrite(path_, errno);
  claimed(lock, path_);
  if (lock_ >= 0) close(lock_);
  lock_ = lock;
}

fs::path DataFolder::usual() {
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) return fs::path(data) / "solvane";
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local/share/solvane";
  throw std::runtime_error("there is no home folder to save in; name a folder with --data-dir");
}

}  // namespace solvane
