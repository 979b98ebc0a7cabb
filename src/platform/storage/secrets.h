// Passwords, sealed with a key that belongs to this installation. They lie in a Store and are flushed with it, so that
// a password and the account that it opens are always saved together.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/storage/store.h"

namespace solvane {

class Secrets {
public:
  // Makes the key file, readable by the user alone, if there is none. One that cannot be used is set aside as a
  // damaged store is, and told on stderr, as is one gone missing while something sealed with it remains: what it
  // sealed is then no longer there to get.
  Secrets(Store& store, const std::filesystem::path& keyFile);

  // Nothing if there is none, or if it was sealed with another key.
  std::optional<std::string> get(std::string_view name) const;
  void set(std::string_view name, std::string_view secret);

private:
  bool holdsSealed() const;

  Store& store_;
  std::string key_;
};

}  // namespace solvane
