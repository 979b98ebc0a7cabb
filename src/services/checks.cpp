#include "services/checks.h"

#include <charconv>

#include <glib.h>

#include "services/protocol.h"

namespace solvane::services {
namespace {

// How many bytes a UTF-8 sequence that begins with this byte has, and the bits of the character that it carries; no
// bytes for one that begins none.
std::pair<int, uint32_t> sequenceBegunBy(unsigned char lead) {
  if (lead < 0x80) return {1, lead};
  if (lead >= 0xC2 && lead <= 0xDF) return {2, lead & 0x1FU};
  if (lead >= 0xE0 && lead <= 0xEF) return {3, lead & 0x0FU};
  if (lead >= 0xF0 && lead <= 0xF4) return {4, lead & 0x07U};
  return {0, 0};
}

// The characters that set or mark the direction of text: the Arabic letter mark, the left-to-right and right-to-left
// marks, the embeddings and overrides, and the isolates.
bool turnsDirection(uint32_t point) {
  return point == 0x061C || point == 0x200E || point == 0x200F || (point >= 0x202A && point <= 0x202E) ||
         (point >= 0x2066 && point <= 0x2069);
}

// The characters drawn blank that GLib's classes file as letters or symbols: the Hangul fillers that stand in for a
// missing initial (U+115F) or for a whole letter (U+3164, U+FFA0), the Braille pattern of no dots (U+2800) and the
// musical null notehead (U+1D159).
bool isDrawnBlank(uint32_t point) {
  return point == 0x115F || point == 0x3164 || point == 0xFFA0 || point == 0x2800 || point == 0x1D159;
}

// Whether a character draws nothing of its own, by the classes that GLib gives it: what is not graphic (controls,
// format characters, spaces, code points with no character yet, which the ones kept for ignorable characters to come
// are among), line and paragraph ends, and what takes no width (marks that sit on the character before them, which
// alone mark nothing: the variation selectors, the Mongolian selectors and the grapheme joiner among them; and the
// Hangul vowels and finals that join a syllable, the vowel filler among them).
bool showsNothing(uint32_t point) {
  const auto character = static_cast<gunichar>(point);
  return !g_unichar_isgraph(character) || g_unichar_isspace(character) || g_unichar_iszerowidth(character) ||
         isDrawnBlank(point);
}

// Calls `each` with every character of valid UTF-8; false if the text is not that, or if `each` says no.
template <class Each>
bool eachCharacter(std::string_view text, Each each) {
  for (std::size_t i = 0; i < text.size();) {
    auto [length, point] = sequenceBegunBy(static_cast<unsigned char>(text[i]));
    if (length == 0 || i + length > text.size()) return false;
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      point = point << 6 | (next & 0x3F);
    }
    const bool overlong = (length == 3 && point < 0x800) || (length == 4 && point < 0x10000);
    const bool surrogate = point >= 0xD800 && point <= 0xDFFF;
    if (overlong || surrogate || point > 0x10FFFF || !each(point)) return false;
    i += length;
  }
  return true;
}

// The same, of text with no control characters: those that end or break a line among them.
template <class Each>
bool everyCharacter(std::string_view text, Each each) {
  return eachCharacter(text, [&](uint32_t point) {
    const bool control = point < 0x20 || (point >= 0x7F && point < 0xA0) || point == 0x2028 || point == 0x2029;
    return !control && each(point);
  });
}

}  // namespace

std::optional<int64_t> wholeIn(std::string_view text, int64_t low, int64_t high) {
  if (text.empty() || text.size() > 20) return std::nullopt;
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < low || value > high) return std::nullopt;
  return value;
}

bool isShortText(std::string_view text, int longest) {
  int characters = 0;
  return everyCharacter(text, [&](uint32_t /*point*/) { return ++characters <= longest; });
}

bool isShownText(std::string_view text, int longest) {
  int characters = 0;
  return everyCharacter(text, [&](uint32_t point) { return !turnsDirection(point) && ++characters <= longest; }) &&
         !isInvisible(text);
}

bool isInvisible(std::string_view text) { return !text.empty() && eachCharacter(text, showsNothing); }

bool isBlank(std::string_view text) { return text.empty() || isInvisible(text); }

bool isPassword(std::string_view text) { return !isBlank(text) && isShortText(text, protocol::longestPassword); }

namespace {

template <class Names>
std::optional<Fields> exactlyOf(const Form& form, const Names& names) {
  if (form.size() != names.size()) return std::nullopt;
  Fields fields;
  for (const auto& name : names) fields.emplace(std::string(name), std::string());
  std::size_t seen = 0;
  for (const auto& [name, value] : form) {
    const auto field = fields.find(name);
    if (field == fields.end()) return std::nullopt;
    field->second = value;
    ++seen;
  }
  // Equal sizes and every name known: a repeat would leave another name out.
  Fields check;
  for (const auto& [name, value] : form) {
    if (!check.emplace(name, std::string()).second) return std::nullopt;
  }
  return seen == fields.size() ? std::optional(std::move(fields)) : std::nullopt;
}

}  // namespace

std::optional<Fields> exactly(const Form& form, std::span<const std::string> names) { return exactlyOf(form, names); }
std::optional<Fields> exactly(const Form& form, std::span<const std::string_view> names) {
  return exactlyOf(form, names);
}

}  // namespace solvane::services
