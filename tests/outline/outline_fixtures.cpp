#include "tests/outline/outline_fixtures.hpp"

namespace outlinetest {

table::TreeData make_table(int n, const std::vector<RowSpec>& rows) {
  table::TreeData df;
  df.columns = {"Page All", "Page Count", "Full Path", "sortpath"};
  for (int k = 1; k <= n; ++k) df.columns.push_back(table::level_column(k));
  for (const RowSpec& spec : rows) {
    table::Row row = {spec.page_all, spec.page_count, spec.full_path, spec.full_path};
    for (int k = 0; k < n; ++k) {
      row.push_back(static_cast<std::size_t>(k) < spec.levels.size() ? spec.levels[static_cast<std::size_t>(k)]
                                                                       : table::Cell{});
    }
    df.rows.push_back(row);
  }
  return df;
}

}  // namespace outlinetest
