/*
 * Finds table columns by name with a linear scan; where names repeat, the first match wins.
 */
#include "table/treedata.hpp"

#include <stdexcept>

namespace table {

std::optional<std::size_t> TreeData::find_column(const std::string& name) const {
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (columns[i] == name) return i;
  }
  return std::nullopt;
}

std::size_t TreeData::column(const std::string& name) const {
  const std::optional<std::size_t> index = find_column(name);
  if (!index) throw std::out_of_range("no column '" + name + "'");
  return *index;
}

// Both at() calls check their range, so a row shorter than the column list throws as well.
const Cell& TreeData::at(std::size_t row, const std::string& name) const { return rows.at(row).at(column(name)); }

std::string level_column(int n) { return kLevelPrefix + std::to_string(n); }

}  // namespace table
