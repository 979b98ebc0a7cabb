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
  const bool plain = !standsInTheWay(keyFile);
  const bool there = !plain || std::filesystem::exists(keyFile);
  if (there && plain) key_ = readFile(keyFile);
  const bool whole = key_.size() == crypto_secretbox_KEYBYTES;
  if (whole && std::ranges::all_of(sealed(), [&](const Value& value) { return opened(value, key_).has_value(); })) {
    written_ = FileIdentity::at(keyFile);
    return;
  }
  // What it sealed can no longer be opened, so the player is asked for the password again.
  if (there) {
    const std::string_view trouble = !plain  ? "is not a file"
                                     : whole ? "cannot open what was sealed with it"
                                             : "is damaged";
    try {
      const std::filesystem::path aside = setAside(keyFile);
      if (plain) std::filesystem::remove(keyFile);
      complain("{} {}; set aside as {}; a password kept with it must be typed again", keyFile.string(), trouble,
               aside.filename().string());
    } catch (const std::system_error& error) {
      // It is set aside once the new key can be written.
      complain("{} {}; a password kept with it must be typed again ({})", keyFile.string(), trouble, error.what());
    }
  } else if (!sealed().empty()) {
    complain("{} is missing; a password kept with it must be typed again", keyFile.string());
  }
  key_.assign(crypto_secretbox_KEYBYTES, '\0');
  crypto_secretbox_keygen(bytes(key_));
  try {
    keepKey();
  } catch (const std::system_error&) {
  }
}

std::vector<Value> Secrets::sealed() const {
  std::vector<Value> values;
  for (const auto& [name, value] : store_.held()) {
    if (std::string_view(name).starts_with(sealedPrefix)) values.push_back(value);
  }
  return values;
}

// While all that is sealed belongs to a key that was set aside, the new key waits until it seals something: in its
// place, the old one may yet be put back.
void Secrets::keepKey() {
  if (written_.stillAt(keyFile_) && readFile(keyFile_) == key_) return;
  const std::vector<Value> kept = sealed();
  if (!kept.empty() && std::ranges::none_of(kept, [&](const Value& value) { return opened(value, key_).has_value(); }))
    return;
  // Whatever has taken its place is kept, once: should the key then fail to be written, the next flush finds none.
  if (standsInTheWay(keyFile_) || (std::filesystem::exists(keyFile_) && readFile(keyFile_) != key_)) {
    const bool plain = !standsInTheWay(keyFile_);
    const std::filesystem::path aside = setAside(keyFile_);
    if (plain) std::filesystem::remove(keyFile_);
    complain("{} is not the key; set aside as {}", keyFile_.string(), aside.filename().string());
  }
  if (!std::filesystem::exists(keyFile_)) writeFileSafely(keyFile_, key_);
  written_ = FileIdentity::at(keyFile_);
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
