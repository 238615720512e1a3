#pragma once
// Name rewriting, sort and first pages: tags and leading numbers in the table's
// names are rewritten, the rows sorted by the rewritten path, and "Page All" (the
// 0-based first page of each row in the merged document) put in front.
#include "table/treedata.hpp"

namespace m04file_name_replace {

// The cell rule: a text ending in ".pdf" (lower case only) loses "【本文】", gets
// "ｶ鑑_" for "【鑑】" and "ﾃ<digits>_" for "【添付<digits>】", then loses a leading
// "00<digit><digit>-"; any other text loses a leading "<digit><digit>-". Cells that
// hold no text come back unchanged. Digits are Unicode decimal digits.
table::Cell modify_name(const table::Cell& value);

// The rewritten table: every column but "Full Path" rewritten cell by cell, rows
// sorted by "sortpath" in code-point order (a '/' compared as the backslash that
// separates Windows paths; the cells keep their own), "Page All" added as the first column.
// Throws std::out_of_range when a column of the walk's table is missing.
table::TreeData modify_pdf_names_in_all_columns(const table::TreeData& df);

}  // namespace m04file_name_replace
