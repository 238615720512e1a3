#pragma once
// Small builders shared by the outline stage tests.
#include <cstdint>
#include <string>
#include <vector>

#include "outline/toc.hpp"
#include "table/treedata.hpp"

namespace outlinetest {

struct RowCells {
  table::Cell page_all;
  table::Cell page_count;
  std::string full_path;
  std::vector<table::Cell> levels;  // "Level 1" ... ; missing ones hold no value
};

// A TreeData table as the name rewriting leaves it, with `n` level columns.
table::TreeData make_table(int n, const std::vector<RowCells>& rows);

inline toc::TocEntry entry(int level, const std::string& title, int page) {
  return toc::TocEntry{level, title, page, {}};
}

}  // namespace outlinetest
