#include "platform/storage/data_file.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <functional>
#include <iterator>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <fmt/core.h>
#include <sys/stat.h>
#include <unistd.h>

namespace solvane {

namespace fs = std::filesystem;

namespace {

constexpr mode_t ownerOnly = 0600;

// The damaged copies set aside beyond these are let go, the oldest first.
constexpr int keptDamagedCopies = 3;

[[noreturn]] void fail(const fs::path& path, std::string_view what, int error) {
  throw std::system_error(error, std::generic_category(), fmt::format("cannot {} {}", what, path.string()));
}

// Opens the path, lets `use` work on it, and returns once it is on the disk.
void synced(const fs::path& path, int flags, const auto& use) {
  const int file = open(path.c_str(), flags | O_CLOEXEC, ownerOnly);
  const bool done = file >= 0 && use(file) && fsync(file) == 0;
  const int error = errno;
  if (file >= 0) close(file);
  if (!done) fail(path, "write to", error);
}

std::string contentsOf(const fs::path& file) {
  std::string contents;
  synced(file, O_RDONLY | O_NOFOLLOW, [&](int in) {
    char buffer[1 << 16];
    for (ssize_t got = 0; (got = read(in, buffer, sizeof buffer)) != 0;) {
      if (got < 0) return false;
      contents.append(buffer, static_cast<std::size_t>(got));
    }
    return true;
  });
  return contents;
}

bool isPlainFile(const fs::path& path) {
  std::error_code ignored;
  return fs::symlink_status(path, ignored).type() == fs::file_type::regular;
}

}  // namespace

FileIdentity FileIdentity::at(const fs::path& path) {
  struct stat found {};
  if (lstat(path.c_str(), &found) != 0) return {};
  return {found.st_dev, found.st_ino};
}

FileIdentity FileIdentity::of(int descriptor) {
  struct stat found {};
  if (fstat(descriptor, &found) != 0) return {};
  return {found.st_dev, found.st_ino};
}

bool standsInTheWay(const fs::path& path) {
  std::error_code ignored;
  const fs::file_type type = fs::symlink_status(path, ignored).type();
  return type != fs::file_type::regular && type != fs::file_type::not_found && type != fs::file_type::none;
}

void writeFileSafely(const fs::path& file, std::string_view contents) {
  const fs::path draft = file.string() + ".new";
  // Whatever has taken the draft's place is none of ours to write through or into.
  if (standsInTheWay(draft)) setAside(draft);
  try {
    synced(draft, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, [&](int out) {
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
  // Each thing set aside, with the number that it belongs to.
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
  if (!isPlainFile(file)) {
    // A folder, a link or the like is none of ours to copy or to delete: it is only moved out of the way.
    if (rename(file.c_str(), aside.c_str()) != 0) fail(file, "move aside", errno);
    return aside;
  }
  writeFileSafely(aside, contentsOf(file));
  // The newest copies stay, this one among them. Only copies count, so that a folder set aside pushes none out.
  std::vector<int> copies;
  for (const auto& [number, path] : earlier) {
    if (isPlainFile(path) && path.filename().string() == fmt::format("{}{}", prefix, number)) copies.push_back(number);
  }
  std::ranges::sort(copies, std::greater());
  if (std::ssize(copies) < keptDamagedCopies) return aside;
  const int newestLetGo = copies[keptDamagedCopies - 1];
  for (const auto& [number, path] : earlier) {
    if (number <= newestLetGo && isPlainFile(path)) fs::remove(path, error);
  }
  return aside;
}

}  // namespace solvane
