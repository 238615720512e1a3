#pragma once
// The folder walk and the TreeData table built from it: one row per PDF file and
// per leaf folder without PDFs.
#include <string>
#include <utility>
#include <vector>

#include "table/treedata.hpp"

namespace m01make_treedata {

// The row paths below `folder_path` in walk order: each folder's names sorted by code
// point, its PDFs (any case of ".pdf"), or the folder itself when it has neither PDFs
// nor sub-folders. Unreadable folders are passed over. Never throws.
std::vector<std::string> collect_pdf_paths(const std::string& folder_path);

// The page count of the PDF at `pdf_path`, or 0 (after the console line
// "Error opening <path>: <error>") when it cannot be opened or counted.
int get_pdf_page_count(const std::string& pdf_path);

// The table of `input_folder` and its number of "Level" columns (at least 1).
// Throws std::runtime_error when the walk gives no row at all.
std::pair<table::TreeData, int> main(const std::string& input_folder);

}  // namespace m01make_treedata
