#include "services/checks.h"

#include <charconv>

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

// The characters that take no room and draw nothing: the soft hyphen, the grapheme joiner, the Hangul and Khmer
// fillers, the Mongolian vowel separator, the zero-width space, non-joiner and joiner, the word joiner and the
// invisible operators, the variation selectors, the byte order mark, the annotation marks, the musical format
// characters and the tags.
bool showsNothing(uint32_t point) {
  return point == 0x00AD || point == 0x034F || point == 0x115F || point == 0x1160 || point == 0x17B4 ||
         point == 0x17B5 || point == 0x180E || (point >= 0x200B && point <= 0x200D) ||
         (point >= 0x2060 && point <= 0x2064) || point == 0x3164 || (point >= 0xFE00 && point <= 0xFE0F) ||
         point == 0xFEFF || point == 0xFFA0 || (point >= 0xFFF9 && point <= 0xFFFB) ||
         (point >= 0x1D173 && point <= 0x1D17A) || (point >= 0xE0000 && point <= 0xE007F) ||
         (point >= 0xE0100 && point <= 0xE01EF);
}

// Calls `each` with every character of valid UTF-8 that has no control characters; false if the text is not that,
// or if `each` says no.
template <class Each>
bool everyCharacter(std::string_view text, Each each) {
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
    const bool control = point < 0x20 || (point >= 0x7F && point < 0xA0) || point == 0x2028 || point == 0x2029;
    if (overlong || surrogate || point > 0x10FFFF || control || !each(point)) return false;
    i += length;
  }
  return true;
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

bool isInvisible(std::string_view text) { return !text.empty() && everyCharacter(text, showsNothing); }

bool isBlank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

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
