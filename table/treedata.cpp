/*
 * Finds cells by column name with a linear search, in which the first of two equal names wins.
 */
#include "table/treedata.hpp"

#include <stdexcept>

namespace table {

std::size_t TreeData::column(const std::string& name) const {
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (columns[i] == name) return i;
  }
  throw std::out_of_range("no column '" + name + "'");
}

const Cell& TreeData::at(std::size_t row, const std::string& name) const {
  // A row shorter than the column list throws too.
  return rows.at(row).at(column(name));
}

std::string level_column(int n) { return "Level " + std::to_string(n); }

}  // namespace table
