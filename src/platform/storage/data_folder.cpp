#include "platform/storage/data_folder.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <fmt/core.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/assets/files.h"
#include "platform/complain.h"

namespace solvane {

namespace fs = std::filesystem;

namespace {

constexpr mode_t ownerOnly = 0600;

// The damaged copies set aside beyond these are let go, the oldest first.
constexpr int keptDamagedCopies = 3;

[[noreturn]] void failToWrite(const fs::path& path, int error) {
  throw std::system_error(error, std::generic_category(), fmt::format("cannot write to {}", path.string()));
}

// Opens the path, lets `use` work on it, and returns once it is on the disk.
void synced(const fs::path& path, int flags, const auto& use) {
  const int file = open(path.c_str(), flags | O_CLOEXEC, ownerOnly);
  const bool done = file >= 0 && use(file) && fsync(file) == 0;
  const int error = errno;
  if (file >= 0) close(file);
  if (!done) failToWrite(path, error);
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
bool DataFolder::holdsLock() const {
  struct stat held {
  }, there{};
  return lock_ >= 0 && fstat(lock_, &held) == 0 && stat((path_ / "lock").c_str(), &there) == 0 &&
         held.st_dev == there.st_dev && held.st_ino == there.st_ino;
}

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

void writeFileSafely(const fs::path& file, std::string_view contents) {
  const fs::path draft = file.string() + ".new";
  try {
    synced(draft, O_WRONLY | O_CREAT | O_TRUNC, [&](int out) {
      while (!contents.empty()) {
        const ssize_t written = write(out, contents.data(), contents.size());
        if (written < 0) return false;
        contents.remove_prefix(static_cast<std::size_t>(written));
      }
      return true;
    });
    fs::rename(draft, file);
  } catch (...) {
    std::error_code ignored;
    fs::remove(draft, ignored);  // half a file is of no use to anyone
    throw;
  }
  synced(file.parent_path(), O_RDONLY | O_DIRECTORY, [](int) { return true; });
}

fs::path setAside(const fs::path& file) {
  const fs::path folder = fs::absolute(file).parent_path();
  const std::string prefix = file.filename().string() + ".damaged-";
  // Each file set aside, with the number that it belongs to.
  std::vector<std::pair<int, fs::path>> earlier;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(prefix)) continue;
    const char* digits = name.c_str() + prefix.size();
    const char* end = name.c_str() + name.size();
    int number = 0;
    const auto [rest, failure] = std::from_chars(digits, end, number);
    if (failure == std::errc() && (rest == end || *rest == '-')) earlier.emplace_back(number, entry.path());
  }
  int newest = 0;
  for (const auto& [number, path] : earlier) newest = std::max(newest, number);
  fs::path aside = folder / fmt::format("{}{}", prefix, newest + 1);
  writeFileSafely(aside, readFile(file));
  for (const auto& [number, path] : earlier) {
    if (number <= newest + 1 - keptDamagedCopies) fs::remove(path, error);
  }
  return aside;
}

}  // namespace solvane
