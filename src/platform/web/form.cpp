/*
 * Turns a form into the body of a post and back. Encoding joins the pairs with "&" after escaping
 * names and values, so a "&" or "=" inside them cannot be taken for a separator. Decoding splits
 * first and unescapes after, for the same reason, and gives up the whole body at the first broken
 * pair.
 */
#include "platform/web/form.h"

#include <algorithm>

#include <fmt/core.h>

namespace solvane {

std::string percentEncode(std::string_view text, std::string_view kept) {
  constexpr std::string_view plain = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
  std::string encoded;
  for (const char c : text) {
    if (plain.find(c) != std::string_view::npos || kept.find(c) != std::string_view::npos) {
      encoded += c;
    } else {
      // A char may be signed; the cast keeps byte 0xC3 as %C3. A space becomes %20, though
      // decoding reads "+" as one too.
      encoded += fmt::format("%{:02X}", static_cast<unsigned char>(c));
    }
  }
  return encoded;
}

std::string encodeForm(const Form& form) {
  std::string body;
  for (const auto& [name, value] : form) {
    body += fmt::format("{}{}={}", body.empty() ? "" : "&", percentEncode(name), percentEncode(value));
  }
  return body;
}

}  // namespace solvane

namespace solvane {
namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> percentDecode(std::string_view text) {
  std::string plain;
  plain.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      plain += ' ';
    } else if (c != '%') {
      plain += c;
    } else {
      // Both digits must lie within the text: "%4" is refused, "%41" gives 4 * 16 + 1 = 65, an
      // "A".
      if (i + 2 >= text.size()) return std::nullopt;
      const int high = hexDigit(text[i + 1]), low = hexDigit(text[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      plain += static_cast<char>(high * 16 + low);
      i += 2;
    }
  }
  return plain;
}

}  // namespace

std::optional<Form> decodeForm(std::string_view body) {
  Form form;
  while (!body.empty()) {
    const std::size_t end = std::min(body.find('&'), body.size());
    const std::string_view pair = body.substr(0, end);
    body.remove_prefix(std::min(end + 1, body.size()));
    if (pair.empty()) continue;
    // Only the first "=" divides, so "a=b=c" is the name "a" with the value "b=c".
    const std::size_t equals = pair.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    auto name = percentDecode(pair.substr(0, equals));
    auto value = percentDecode(pair.substr(equals + 1));
    if (!name || !value) return std::nullopt;
    form.emplace_back(std::move(*name), std::move(*value));
  }
  return form;
}

// The pointer leads into `form`, and is good only while that stays unchanged.
const std::string* findIn(const Form& form, std::string_view name) {
  for (const auto& [key, value] : form) {
    if (key == name) return &value;
  }
  return nullptr;
}

}  // namespace solvane
