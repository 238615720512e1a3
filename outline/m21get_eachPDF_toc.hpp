#pragma once
// Collects the own outline of every PDF listed in the table.
#include "outline/types.hpp"
#include "table/treedata.hpp"

namespace m21get_eachPDF_toc {

// For every row with a "Page All" value, an existing "Full Path" and a title cell
// (the deepest level cell ending in ".pdf", any case): the file's outline under
// ("Page All" + 1, title cell), when it is not empty; a later equal key replaces an
// earlier one. A file that cannot be opened or read gets one console line and no
// key; so does an outline that, hung below its file bookmark, would be nested deeper
// than the outline reader accepts. Throws std::invalid_argument when the table has no "Full Path" column.
outline::TocDict get_each_pdf_toc(const table::TreeData& df);

}  // namespace m21get_eachPDF_toc
