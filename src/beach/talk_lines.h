// What a unit says at the beach: its line to each reaction (data/talk.tsv), and before the gem beach run
// (data/run_quotes.tsv). Each line comes with the size of the bubble that holds it, 1 to 4.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "platform/assets/table.h"
#include "state/record.h"

namespace solvane {

struct Line {
  Whole bubble = 1;
  std::string text;
};

inline constexpr int reactionCount = 5;

class TalkLines {
public:
  explicit TalkLines(const Table& talk);

  // None for a unit or a reaction outside the table.
  std::optional<Line> lineOf(Whole unit, Whole reaction) const;

  // What the bubble holds before any line is chosen.
  const std::string& greeting() const { return greeting_; }

private:
  std::string greeting_;
  std::array<std::array<std::optional<Line>, reactionCount + 1>, unitCount + 1> lines_;
};

class RunQuotes {
public:
  explicit RunQuotes(const Table& quotes);

  // An empty line in the smallest bubble for a unit without a row.
  Line quoteOf(Whole unit) const;

private:
  std::array<std::optional<Line>, unitCount + 1> quotes_;
};

// "happy" is 1, and "secret" 5; 0 for any other word.
Whole reactionNamed(std::string_view mood);

}  // namespace solvane
