// What the save, its key and the services on this device share about the files that they keep in the data folder:
// how to tell the file they opened from one that has taken its place, how to replace one whole, and how to set aside
// one that is damaged, or that is not a file at all.
#pragma once

#include <filesystem>
#include <string_view>

#include <sys/types.h>

namespace solvane {

// Which file a path names. A file made anew in the place of another, or moved there, is another file.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;

  // Of whatever stands at the path now, following no link: none where nothing does.
  static FileIdentity at(const std::filesystem::path& path);
  // Of an open file.
  static FileIdentity of(int descriptor);

  // Whether this is a file, and the one that stands at the path now. False once it has gone or been replaced.
  bool stillAt(const std::filesystem::path& path) const { return *this != FileIdentity() && at(path) == *this; }
  bool operator==(const FileIdentity&) const = default;
};

// Whether what stands at the path is something other than a plain file, such as a folder or a link.
bool standsInTheWay(const std::filesystem::path& path);

// Replaces the file, readable by its owner alone, so that a crash leaves either the old one or the new. Throws on
// failure, and leaves no draft behind. Whatever stands where the draft goes (FILE.new) and is not a file is set aside.
void writeFileSafely(const std::filesystem::path& file, std::string_view contents);

// Keeps what stands at the path as FILE.damaged-N, numbered after the newest, and returns where it is. A damaged file
// is copied, and all but the newest few copies are let go (with what lies beside each, as FILE.damaged-N-journal).
// Anything else, such as a folder, is moved there whole; it is never let go, and counts for none of those copies.
std::filesystem::path setAside(const std::filesystem::path& file);

}  // namespace solvane
