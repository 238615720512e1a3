/*
 * Builds the tables the outline tests start from: four fixed columns, then n level columns. Rows
 * are padded with empty cells or cut to n levels, so each has one cell per column; the path fills
 * both "Full Path" and "sortpath".
 */
#include "tests/outline/outline_fixtures.hpp"

namespace outlinetest {

table::TreeData make_table(int n, const std::vector<RowCells>& rows) {
  table::TreeData df;
  df.columns = {"Page All", "Page Count", "Full Path", "sortpath"};
  for (int k = 1; k <= n; ++k) df.columns.push_back(table::level_column(k));
  for (const RowCells& cells : rows) {
    table::Row row = {cells.page_all, cells.page_count, cells.full_path, cells.full_path};
    for (int k = 0; k < n; ++k) {
      row.push_back(static_cast<std::size_t>(k) < cells.levels.size() ? cells.levels[static_cast<std::size_t>(k)]
                                                                      : table::Cell{});
    }
    df.rows.push_back(row);
  }
  return df;
}

}  // namespace outlinetest
