#pragma once
// The TreeData table: one row per PDF file and per leaf folder of the input folder.
// Cells are integers ("Page All", "Page Count"), texts ("Full Path", "sortpath", the
// "Level" cells) or no value; the no-value cell is never the empty text.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace table {

using Cell = std::variant<std::monostate, std::int64_t, std::string>;
using Row = std::vector<Cell>;

struct TreeData {
  std::vector<std::string> columns;
  std::vector<Row> rows;

  // Index of the column named `name`. Throws std::out_of_range when there is none.
  std::size_t column(const std::string& name) const;

  // The cell of row `row` in the column named `name`. Throws std::out_of_range.
  const Cell& at(std::size_t row, const std::string& name) const;
};

// The text of a cell, or nullptr when it holds no text.
inline const std::string* text_of(const Cell& cell) { return std::get_if<std::string>(&cell); }

// The integer of a cell, or nullptr when it holds none.
inline const std::int64_t* int_of(const Cell& cell) { return std::get_if<std::int64_t>(&cell); }

// "Level " followed by `n` in decimal.
std::string level_column(int n);

}  // namespace table
