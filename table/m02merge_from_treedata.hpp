#pragma once
// The merge: every page of every PDF of the table, file after file in row order,
// into one new document held in memory.
#include "pdf/document.hpp"
#include "table/treedata.hpp"

namespace m02merge_from_treedata {

// A new document with the pages of every row's "Full Path". A row that is no
// non-empty PDF file is skipped and a file that fails is reported, one console line
// each; pages appended before a failure stay. Throws only when no document can be
// created or the table has no "Full Path" column.
pdf::Document merge_pdfs_from_df(const table::TreeData& df);

}  // namespace m02merge_from_treedata
