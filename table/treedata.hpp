#pragma once
// The TreeData table: one row per PDF file and per leaf folder of the input folder.
// Cells are integers ("Page All", "Page Count"), texts ("Full Path", "sortpath", the
// "Level" cells) or no value; the no-value cell is never the empty text.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace table {

// The column names, exactly as the table shows them; the level columns are
// level_column(1), level_column(2), ...
inline constexpr char kPageAll[] = "Page All";
inline constexpr char kPageCount[] = "Page Count";
inline constexpr char kFullPath[] = "Full Path";
inline constexpr char kSortpath[] = "sortpath";
inline constexpr char kLevelPrefix[] = "Level ";

using Cell = std::variant<std::monostate, std::int64_t, std::string>;
using Row = std::vector<Cell>;

struct TreeData {
  std::vector<std::string> columns;
  std::vector<Row> rows;

  // Index of the column named `name`, or nothing when the table has none.
  std::optional<std::size_t> find_column(const std::string& name) const;

  // Index of the column named `name`. Throws std::out_of_range when there is none.
  std::size_t column(const std::string& name) const;

  // The cell of row `row` in the column named `name`. Throws std::out_of_range.
  const Cell& at(std::size_t row, const std::string& name) const;
};

// The text of a cell, or nullptr when it holds no text.
inline const std::string* text_of(const Cell& cell) { return std::get_if<std::string>(&cell); }

// The integer of a cell, or nullptr when it holds none.
inline const std::int64_t* int_of(const Cell& cell) { return std::get_if<std::int64_t>(&cell); }

// kLevelPrefix followed by `n` in decimal: "Level 1", "Level 2", ...
std::string level_column(int n);

}  // namespace table
