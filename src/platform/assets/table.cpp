/*
 * Reads a tab-separated file once, in the constructor, and answers lookups from its own copy of
 * the cells. A column is found by its name and a row by its first cell, and a number is parsed
 * only when it is asked for. Construction leaves at least one row, each as wide as the header, and
 * the lookups lean on that.
 */
#include "platform/assets/table.h"

#include <algorithm>
#include <charconv>

#include <fmt/core.h>

#include "platform/assets/asset_error.h"
#include "platform/assets/files.h"
#include "platform/strings.h"

namespace solvane {

Table::Table(std::filesystem::path file) : file_(std::move(file)) {
  const std::string contents = readFile(file_);
  // Skipped lines are counted too, so errors name the line as it stands in the file.
  int line = 0;
  for (std::string_view text : split(contents, '\n')) {
    ++line;
    // Done before the test for empty, so that a blank line ending in CR LF is skipped as well.
    if (text.ends_with('\r')) text.remove_suffix(1);
    if (text.empty() || text.starts_with('#')) continue;
    const auto cells = split(text, '\t');
    if (columns_.empty()) {
      columns_ = {cells.begin(), cells.end()};
    } else if (cells.size() == columns_.size()) {
      rows_.push_back({line, {cells.begin(), cells.end()}});
    } else {
      throw AssetError(file_, line, fmt::format("{} cells in a table of {} columns", cells.size(), columns_.size()));
    }
  }
  if (rows_.empty()) throw AssetError(file_, 1, "the table has no rows");
}

const std::string& Table::text(std::size_t row, std::string_view column) const {
  const auto found = std::ranges::find(columns_, column);
  if (found == columns_.end()) throw AssetError(file_, 1, fmt::format("there is no column \"{}\"", column));
  return cells(row)[static_cast<std::size_t>(found - columns_.begin())];
}

int64_t Table::whole(std::size_t row, std::string_view column) const {
  const std::string& cell = text(row, column);
  int64_t value = 0;
  const auto [end, error] = std::from_chars(cell.data(), cell.data() + cell.size(), value);
  // The number must fill the cell: "12x" stops early, and an empty cell or one beyond 64 bits sets
  // the error.
  if (error != std::errc{} || end != cell.data() + cell.size()) {
    throw AssetError(file_, rows_[row].line, fmt::format("{} is \"{}\", not a whole number", column, cell));
  }
  return value;
}

void Table::fail(std::size_t row, std::string_view reason) const {
  throw AssetError(file_, rows_.at(row).line, reason);
}

std::size_t Table::rowOf(std::string_view key) const {
  // A key that stands twice gives its first row.
  const auto found = std::ranges::find_if(rows_, [&](const Row& row) { return row.cells.front() == key; });
  if (found == rows_.end()) {
    throw AssetError(file_, rows_.back().line, fmt::format("there is no row for {} {}", columns_.front(), key));
  }
  return static_cast<std::size_t>(found - rows_.begin());
}

}  // namespace solvane
