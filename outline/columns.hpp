#pragma once
// Column lookups of the table for the stages that tolerate a missing column.
#include <algorithm>
#include <optional>
#include <string>

#include "table/treedata.hpp"

namespace outline {

// Index of the column named `name`, or nothing when the table has none.
inline std::optional<std::size_t> find_column(const table::TreeData& df, const std::string& name) {
  const auto at = std::find(df.columns.begin(), df.columns.end(), name);
  if (at == df.columns.end()) return std::nullopt;
  return static_cast<std::size_t>(at - df.columns.begin());
}

}  // namespace outline
