/*
 * Replaces what stands in braces in a text. Scope::expand looks each piece up as a name, through
 * the scopes from the inside out, and gives it to Formula if there is none. Formula computes as it
 * reads, eating `rest_` from the front; sum calls product and product calls factor, which is what
 * makes * bind tighter than +.
 */
#include "platform/assets/scope.h"

#include <cctype>
#include <cmath>
#include <ranges>

#include <fmt/core.h>

#include "platform/assets/asset_error.h"
#include "platform/geometry.h"
#include "platform/strings.h"

namespace solvane {
namespace {

// Works out one formula by recursive descent.
class Formula {
public:
  Formula(std::string_view text, const Scope& scope) : whole_(text), rest_(text), scope_(scope) {}

  double value() {
    const double result = sum();
    // Text left over means that the reading stopped early, as in "2 3". The second test catches a
    // division by zero.
    if (!rest_.empty() || !std::isfinite(result)) fail("it is not arithmetic");
    return result;
  }

private:
  double sum() {
    double result = product();
    for (;;) {
      if (take('+')) {
        result += product();
      } else if (take('-')) {
        // Working from left to right makes "10-4-3" come to 3, not 9.
        result -= product();
      } else {
        return result;
      }
    }
  }

  double product() {
    double result = factor();
    for (;;) {
      if (take('*')) {
        result *= factor();
      } else if (take('/')) {
        result /= factor();
      } else if (take('%')) {
        result = std::fmod(result, factor());
      } else {
        return result;
      }
    }
  }

  double factor() {
    if (take('-')) return -factor();
    if (take('(')) return lastArgument();
    const std::string_view word = takeWord();
    if (take('(')) return call(word);
    // A name in scope is tried before the word is read as a number, and its value must itself be a
    // number.
    const std::string* named = scope_.find(word);
    const auto number = parseNumber(named ? *named : word);
    if (!number) fail(fmt::format(fmt::runtime(named ? "\"{}\" is not a number" : "\"{}\" has no value here"), word));
    return *number;
  }

  double call(std::string_view function) {
    if (function == "floor") return std::floor(lastArgument());
    if (function == "sin") return std::sin(radians(lastArgument()));
    if (function == "cos") return std::cos(radians(lastArgument()));
    // The opening bracket is already taken. For "max(2,5)" this reads the 2, and lastArgument()
    // then reads the 5 and the closing bracket.
    const double first = sum();
    if (function == "min" && take(',')) return std::min(first, lastArgument());
    if (function == "max" && take(',')) return std::max(first, lastArgument());
    fail(fmt::format("there is no such function as \"{}\"", function));
  }

  double lastArgument() {
    const double result = sum();
    if (!take(')')) fail("a bracket is not closed");
    return result;
  }

  // Drops leading spaces even when the symbol does not match; takeWord() relies on that, as it
  // skips none itself.
  bool take(char symbol) {
    while (rest_.starts_with(' ')) rest_.remove_prefix(1);
    if (!rest_.starts_with(symbol)) return false;
    rest_.remove_prefix(1);
    return true;
  }

  std::string_view takeWord() {
    const auto inWord = [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '.'; };
    const std::string_view word(rest_.begin(), std::ranges::find_if_not(rest_, inWord));
    rest_.remove_prefix(word.size());
    return word;
  }

  [[noreturn]] void fail(std::string_view reason) const { throw Mistake(fmt::format("in {{{}}}: {}", whole_, reason)); }

  std::string_view whole_, rest_;
  const Scope& scope_;
};

}  // namespace

const std::string* Scope::find(std::string_view name) const {
  const uint64_t bit = nameBit(name);
  for (const Scope* scope = this; scope; scope = scope->outer_) {
    // Different names can share a bit, so a set bit still needs the search below, but a clear one
    // rules the scope out.
    if ((scope->names_ & bit) == 0) continue;
    // Searched from the back, so the value added last wins.
    for (auto value = scope->values_.rbegin(); value != scope->values_.rend(); ++value) {
      if (value->first == name) return &value->second;
    }
  }
  return nullptr;
}

std::string Scope::expand(std::string_view text) const {
  std::string result;
  for (std::size_t open = text.find('{'); open != std::string_view::npos; open = text.find('{')) {
    const std::size_t close = text.find('}', open);
    if (close == std::string_view::npos) throw Mistake("a brace is not closed");
    const std::string_view inside = text.substr(open + 1, close - open - 1);
    result += text.substr(0, open);
    if (inside.empty()) {
      result += "{}";  // a slot of a caption, for the game to fill
    } else if (const std::string* named = find(inside)) {
      result += *named;
    } else {
      constexpr double precision = 1e4;
      // Rounds to four places, so 1/3 gives 0.3333. Adding 0.0 turns a negative zero into a plain
      // one, which would otherwise be written "-0".
      result += fmt::format("{}", std::round(Formula(inside, *this).value() * precision) / precision + 0.0);
    }
    text.remove_prefix(close + 1);
  }
  return result += text;
}

}  // namespace solvane
