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

std::string keyOf(std::string_view name) { return "sealed:" + std::string(name); }

unsigned char* bytes(std::string& text) { return reinterpret_cast<unsigned char*>(text.data()); }
const unsigned char* bytes(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

}  // namespace

Secrets::Secrets(Store& store, const std::filesystem::path& keyFile) : store_(store) {
  if (sodium_init() < 0) throw std::runtime_error("cannot start libsodium");
  const bool there = std::filesystem::exists(keyFile);
  if (there) key_ = readFile(keyFile);
  if (key_.size() == crypto_secretbox_KEYBYTES) return;
  // What it sealed can no longer be opened, so the player is asked for the password again.
  if (there) {
    const std::filesystem::path aside = setAside(keyFile);
    complain("{} is damaged; set aside as {}; a password kept with it must be typed again", keyFile.string(),
             aside.filename().string());
  } else if (holdsSealed()) {
    complain("{} is missing; a password kept with it must be typed again", keyFile.string());
  }
  key_.assign(crypto_secretbox_KEYBYTES, '\0');
  crypto_secretbox_keygen(bytes(key_));
  writeFileSafely(keyFile, key_);
}

bool Secrets::holdsSealed() const {
  return std::ranges::any_of(store_.onDisk(), [](const auto& entry) { return entry.first.starts_with(keyOf("")); });
}

std::optional<std::string> Secrets::get(std::string_view name) const {
  const Value stored = store_.get(keyOf(name));
  const auto* hex = std::get_if<std::string>(&stored);
  if (!hex || hex->size() < 2 * overhead) return std::nullopt;
  std::string sealed(hex->size() / 2, '\0'), secret(sealed.size() - overhead, '\0');
  const bool opened =
      sodium_hex2bin(bytes(sealed), sealed.size(), hex->data(), hex->size(), nullptr, nullptr, nullptr) == 0 &&
      crypto_secretbox_open_easy(bytes(secret), bytes(sealed) + nonceSize, sealed.size() - nonceSize, bytes(sealed),
                                 bytes(key_)) == 0;
  return opened ? std::optional(secret) : std::nullopt;
}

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
