// The words of a .drive script. docs/drive.md describes the language.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/storage/value.h"

namespace solvane::drive {

// What was expected, and what was found. It ends the script.
class Failure : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

struct Word {
  std::string text;
  bool quoted = false;
};

// A line's words, without its comment.
std::vector<Word> wordsOf(std::string_view line);

// The text or number that a word spells, or nothing if it is neither.
Value literalOf(const Word& word);

// As a script would write it.
std::string spell(const Value& value);

// Numbers compare as numbers, and so does a number with a text that spells one. Nothing counts as the empty text.
bool holds(const Value& left, std::string_view op, const Value& right);

}  // namespace solvane::drive
