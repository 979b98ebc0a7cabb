// Passwords, sealed with a key that belongs to this installation. They lie in a Store and are flushed with it, so that
// a password and the account that it opens are always saved together.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/storage/store.h"

namespace solvane {

class Secrets {
public:
  // Makes the key file, readable by the user alone, if there is none. One that cannot be used, or that cannot open
  // what is sealed in the store, is set aside as a damaged store is and told on stderr, as is one gone missing while
  // something sealed with it remains. What the old key sealed stays in the store as it is, and opens again should
  // that key be put back, until something else is sealed under its name; the new key is written then.
  //
  // Before each flush of the store, the key file is written again if it has gone, been spoilt or had something else
  // take its place, or if it has not been written yet, so that nothing reaches the disk sealed with a key that does
  // not; the flush fails if it cannot be. What stood there is set aside first, once. The store must outlive this.
  Secrets(Store& store, const std::filesystem::path& keyFile);

  // Nothing if there is none, or if it was sealed with another key.
  std::optional<std::string> get(std::string_view name) const;
  // Whether anything is sealed under the name, whether or not this key opens it.
  bool holds(std::string_view name) const;
  void set(std::string_view name, std::string_view secret);

private:
  void keepKey();
  // Every value sealed in the store.
  std::vector<Value> sealed() const;

  Store& store_;
  std::filesystem::path keyFile_;
  std::string key_;
  // The key file that holds the key, once there is one.
  FileIdentity written_;
  Store::Dependency beforeEachFlush_{store_, [this] { keepKey(); }};
};

}  // namespace solvane
