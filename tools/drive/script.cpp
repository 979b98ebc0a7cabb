/*
 * Cuts a script's line into words, turns words into values, and writes and compares values.
 * wordsOf marks the quoted words, and literalOf relies on that mark to keep "5" a text where a
 * bare 5 is a number. An unclosed quote or an unknown operator throws a Failure.
 */
#include "script.h"

#include <charconv>
#include <compare>
#include <optional>

#include <fmt/core.h>

#include "platform/strings.h"

namespace solvane::drive {
namespace {

constexpr std::string_view space = " \t\r";

// Takes a quoted text off the front of the line.
std::string takeQuoted(std::string_view& line) {
  // Expects the opening quote at index 0 and starts behind it. A backslash before n gives a new
  // line, and before another character that character itself, so \" does not close the text.
  std::string text;
  for (std::size_t i = 1; i < line.size(); ++i) {
    if (line[i] == '"') {
      line.remove_prefix(i + 1);
      return text;
    }
    const bool escaped = line[i] == '\\' && i + 1 < line.size();
    const char c = line[escaped ? ++i : i];
    text += escaped && c == 'n' ? '\n' : c;
  }
  throw Failure("expected a closing quote, found the end of the line");
}

std::string textOf(const Value& value) {
  const auto* text = std::get_if<std::string>(&value);
  // A number goes to spell, which formats it without coming back here.
  return text ? *text : value == Value() ? "" : spell(value);
}

// Wide enough for every whole number.
std::optional<long double> numberOf(const Value& value) {
  if (const auto* whole = std::get_if<int64_t>(&value)) return *whole;
  if (const auto* real = std::get_if<double>(&value)) return *real;
  return parseNumber(textOf(value));
}

std::partial_ordering compare(const Value& left, const Value& right) {
  const auto isNumber = [](const Value& v) {
    return std::holds_alternative<int64_t>(v) || std::holds_alternative<double>(v);
  };
  // Two texts compare by their characters, so "10" < "9" holds, but the number 10 is greater than
  // the text "9".
  if (!isNumber(left) && !isNumber(right)) return textOf(left) <=> textOf(right);
  const auto a = numberOf(left), b = numberOf(right);
  return a && b ? *a <=> *b : std::partial_ordering::unordered;
}

}  // namespace

std::vector<Word> wordsOf(std::string_view line) {
  std::vector<Word> found;
  for (;;) {
    line.remove_prefix(std::min(line.find_first_not_of(space), line.size()));
    if (line.empty() || line.front() == '#') return found;
    if (line.front() == '"') {
      found.push_back({takeQuoted(line), true});
    } else {
      // A bare word ends at a blank or at a #, and a quote inside it opens no text: a="b c"
      // becomes the two words a="b and c".
      found.push_back({std::string(line.substr(0, line.find_first_of(" \t\r#")))});
      line.remove_prefix(found.back().text.size());
    }
  }
}

Value literalOf(const Word& word) {
  if (word.quoted) return word.text;
  int64_t whole = 0;
  const char* last = word.text.data() + word.text.size();
  // The whole word must be used up: 12.5 stops at the dot and falls through to parseNumber, as
  // does a whole number too large for int64_t.
  if (const auto [end, error] = std::from_chars(word.text.data(), last, whole); error == std::errc{} && end == last)
    return whole;
  const auto real = parseNumber(word.text);
  return real ? Value(*real) : Value();
}

std::string spell(const Value& value) {
  if (const auto* whole = std::get_if<int64_t>(&value)) return std::to_string(*whole);
  if (const auto* real = std::get_if<double>(&value)) return fmt::format("{}", *real);
  std::string quoted = "\"";
  for (const char c : textOf(value)) {
    // Escapes just what takeQuoted undoes, so a text reads back unchanged.
    if (c == '"' || c == '\\' || c == '\n') quoted += '\\';
    quoted += c == '\n' ? 'n' : c;
  }
  return quoted + '"';
}

bool holds(const Value& left, std::string_view op, const Value& right) {
  const std::partial_ordering order = compare(left, right);
  if (op == "==") return std::is_eq(order);
  // A number against a text that spells none is unordered: this operator then holds, and the other
  // five do not.
  if (op == "!=") return std::is_neq(order);
  if (op == "<") return std::is_lt(order);
  if (op == "<=") return std::is_lteq(order);
  if (op == ">") return std::is_gt(order);
  if (op == ">=") return std::is_gteq(order);
  throw Failure(fmt::format("expected one of == != < <= > >=, found {}", op));
}

}  // namespace solvane::drive
