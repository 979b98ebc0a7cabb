#include "platform/storage/data_folder.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <fmt/core.h>
#include <sys/file.h>
#include <unistd.h>

namespace solvane {

namespace fs = std::filesystem;

namespace {

constexpr mode_t ownerOnly = 0600;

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

}  // namespace

DataFolder::DataFolder(const fs::path& path) : path_(fs::absolute(path)) {
  std::error_code error;
  fs::create_directories(path_, error);
  if (error) failToWrite(path_, error.value());
  if (access(path_.c_str(), W_OK) == 0) lock_ = open((path_ / "lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, ownerOnly);
  if (lock_ < 0) failToWrite(path_, errno);
  if (flock(lock_, LOCK_EX | LOCK_NB) != 0) {
    close(lock_);
    throw std::runtime_error(fmt::format("another Solvane is already running with the data folder {}", path_.string()));
  }
}

DataFolder::~DataFolder() { close(lock_); }

fs::path DataFolder::usual() {
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) return fs::path(data) / "solvane";
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local/share/solvane";
  throw std::runtime_error("there is no home folder to save in; name a folder with --data-dir");
}

void writeFileSafely(const fs::path& file, std::string_view contents) {
  const fs::path draft = file.string() + ".new";
  synced(draft, O_WRONLY | O_CREAT | O_TRUNC, [&](int out) {
    while (!contents.empty()) {
      const ssize_t written = write(out, contents.data(), contents.size());
      if (written < 0) return false;
      contents.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
  });
  fs::rename(draft, file);
  synced(file.parent_path(), O_RDONLY | O_DIRECTORY, [](int) { return true; });
}

}  // namespace solvane
