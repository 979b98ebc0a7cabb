// Files that hold players' accounts are their keeper's alone, whatever the umask: folders 0700, files 0600.
#pragma once

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace solvane::services {

// Makes the folder if it is missing, and closes it to everyone else.
void makePrivateFolder(const std::filesystem::path& folder);

// Makes the file, empty, if it is missing, and closes it to everyone else.
void makePrivateFile(const std::filesystem::path& file);

// Closes the file to everyone else, if it is there.
void keepPrivateIfThere(const std::filesystem::path& file);

// A key file that is there but holds no key.
struct KeyUnreadable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The secret of `bytes` random bytes kept in the file, made there first if the file is missing. Throws if the file
// holds anything else, or is not a plain file at all: a `KeyUnreadable`.
std::string secretIn(const std::filesystem::path& file, std::size_t bytes);

// Writes the secret into the file as `secretIn` reads it, unless a file is already there.
void keepSecretIn(const std::filesystem::path& file, std::string_view secret);

}  // namespace solvane::services
