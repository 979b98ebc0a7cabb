#include "platform/storage/secrets.h"

#include <algorithm>
#include <stdexcept>

#include <sodium.h>

#include "platform/assets/files.h"
#include "platform/complain.h"
#include "platform/storage/data_folder.h"

namespace solvane {
namespace {

// A sealed secret is the hex digits of a nonce and then the box.
constexpr std::size_t nonceSize = crypto_secretbox_NONCEBYTES;
constexpr std::size_t overhead = nonceSize + crypto_secretbox_MACBYTES;

constexpr std::string_view sealedPrefix = "sealed:";

std::string keyOf(std::string_view name) { return std::string(sealedPrefix) + std::string(name); }

unsigned char* bytes(std::string& text) { return reinterpret_cast<unsigned char*>(text.data()); }
const unsigned char* bytes(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

std::optional<std::string> opened(const Value& stored, const std::string& key) {
  const auto* hex = std::get_if<std::string>(&stored);
  if (!hex || hex->size() < 2 * overhead) return std::nullopt;
  std::string sealed(hex->size() / 2, '\0'), secret(sealed.size() - overhead, '\0');
  const bool open =
      sodium_hex2bin(bytes(sealed), sealed.size(), hex->data(), hex->size(), nullptr, nullptr, nullptr) == 0 &&
      crypto_secretbox_open_easy(bytes(secret), bytes(sealed) + nonceSize, sealed.size() - nonceSize, bytes(sealed),
                                 bytes(key)) == 0;
  return open ? std::optional(secret) : std::nullopt;
}

}  // namespace

Secrets::Secrets(Store& store, const std::filesystem::path& keyFile) : store_(store), keyFile_(keyFile) {
  if (sodium_init() < 0) throw std::runtime_error("cannot start libsodium");
  const bool there = std::filesystem::exists(keyFile);
  if (there) key_ = readFile(keyFile);
  const bool whole = key_.size() == crypto_secretbox_KEYBYTES;
  if (whole && opensAll()) return;
  // What it sealed can no longer be opened, so the player is asked for the password again.
  std::optional<std::filesystem::path> aside;
  if (there) {
    const std::string_view trouble = whole ? "cannot open what was sealed with it" : "is damaged";
    try {
      aside = setAside(keyFile);
      complain("{} {}; set aside as {}; a password kept with it must be typed again", keyFile.string(), trouble,
               aside->filename().string());
    } catch (const std::system_error& error) {
      // It is set aside at the first flush that can write the new key.
      complain("{} {}; a password kept with it must be typed again ({})", keyFile.string(), trouble, error.what());
    }
  } else if (std::ranges::any_of(store_.held(), [](const auto& entry) {
               return std::string_view(entry.first).starts_with(sealedPrefix);
             })) {
    complain("{} is missing; a password kept with it must be typed again", keyFile.string());
  }
  key_.assign(crypto_secretbox_KEYBYTES, '\0');
  crypto_secretbox_keygen(bytes(key_));
  unwritten_ = true;
  if (there && !aside) return;
  try {
    writeFileSafely(keyFile, key_);
    unwritten_ = false;
  } catch (const std::system_error&) {
  }
}

bool Secrets::opensAll() const {
  return std::ranges::all_of(store_.held(), [&](const auto& entry) {
    return !std::string_view(entry.first).starts_with(sealedPrefix) || opened(entry.second, key_);
  });
}

void Secrets::keepKey() {
  if (!unwritten_ && std::filesystem::exists(keyFile_)) return;
  // Whatever stands in its place is kept, as a damaged key is.
  if (std::filesystem::exists(keyFile_) && readFile(keyFile_) != key_) setAside(keyFile_);
  writeFileSafely(keyFile_, key_);
  unwritten_ = false;
}

std::optional<std::string> Secrets::get(std::string_view name) const { return opened(store_.get(keyOf(name)), key_); }

bool Secrets::holds(std::string_view name) const { return store_.get(keyOf(name)) != Value(); }

void Secrets::set(std::string_view name, std::string_view secret) {
  if (get(name) == secret) return;
  std::string sealed(overhead + secret.size(), '\0');
  randombytes_buf(bytes(sealed), nonceSize);
  crypto_secretbox_easy(bytes(sealed) + nonceSize, bytes(secret), secret.size(), bytes(sealed), bytes(key_));
  std::string hex(2 * sealed.size(), '\0');
  sodium_bin2hex(hex.data(), hex.size() + 1, bytes(sealed), sealed.size());
  store_.set(keyOf(name), std::move(hex));
}

}  // namespace solvane
