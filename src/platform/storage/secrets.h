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
  // Makes the key file, readable by the user alone, if there is none.
  Secrets(Store& store, const std::filesystem::path& keyFile);

  // Nothing if there is none, or if it was sealed with another key.
  std::optional<std::string> get(std::string_view name) const;
  void set(std::string_view name, std::string_view secret);

private:
  Store& store_;
  std::string key_;
};

}  // namespace solvane
