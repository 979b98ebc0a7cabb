// A tab-separated data file: a line of column names, then a row a line.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace solvane {

// Whatever is asked for and not there throws an AssetError that names the line.
class Table {
public:
  explicit Table(std::filesystem::path file);

  const std::vector<std::string>& columns() const { return columns_; }
  std::size_t size() const { return rows_.size(); }

  // Rows count from 0.
  const std::vector<std::string>& cells(std::size_t row) const { return rows_.at(row).cells; }
  const std::string& text(std::size_t row, std::string_view column) const;
  int64_t whole(std::size_t row, std::string_view column) const;

  // The row whose first cell is `key`.
  std::size_t rowOf(std::string_view key) const;

  // Throws the AssetError of a row whose cells make no sense together.
  [[noreturn]] void fail(std::size_t row, std::string_view reason) const;

private:
  struct Row {
    int line;
    std::vector<std::string> cells;
  };

  std::filesystem::path file_;
  std::vector<std::string> columns_;
  std::vector<Row> rows_;
};

}  // namespace solvane
