/*
 * Reads the talk and quote tables once into arrays indexed by unit, and for talk by reaction too,
 * so that later lookups are a range check and an index.
 */
#include "beach/talk_lines.h"

#include <string_view>

namespace solvane {
namespace {

// In the order of the reaction codes, since a word's place plus one is its code.
constexpr std::string_view moods[] = {"happy", "shy", "mad", "ok", "secret"};

bool inTable(Whole unit) { return unit >= 1 && unit <= unitCount; }

}  // namespace

Whole reactionNamed(std::string_view mood) {
  for (Whole r = 1; r <= reactionCount; ++r) {
    if (moods[r - 1] == mood) return r;
  }
  return 0;
}

TalkLines::TalkLines(const Table& talk) {
  for (std::size_t row = 0; row < talk.size(); ++row) {
    const Whole unit = talk.whole(row, "unit"), reaction = reactionNamed(talk.text(row, "mood"));
    // The row of unit 0 carries the greeting; 0 is outside the table, so the next line skips it.
    if (unit == 0) greeting_ = talk.text(row, "line");
    if (!inTable(unit) || reaction == 0) continue;
    // A later row for the same unit and reaction replaces an earlier one.
    lines_[unit][reaction] = Line{talk.whole(row, "bubble"), talk.text(row, "line")};
  }
}

std::optional<Line> TalkLines::lineOf(Whole unit, Whole reaction) const {
  if (!inTable(unit) || reaction < 1 || reaction > reactionCount) return std::nullopt;
  return lines_[unit][reaction];
}

RunQuotes::RunQuotes(const Table& quotes) {
  for (std::size_t row = 0; row < quotes.size(); ++row) {
    const Whole unit = quotes.whole(row, "unit");
    if (inTable(unit)) quotes_[unit] = Line{quotes.whole(row, "bubble"), quotes.text(row, "quote")};
  }
}

Line RunQuotes::quoteOf(Whole unit) const { return inTable(unit) && quotes_[unit] ? *quotes_[unit] : Line{}; }

}  // namespace solvane
