#pragma once
// The folder and file bookmarks: one bookmark per level cell that starts a new
// branch of the sorted table, each pointing at the first page of its row.
#include "pdf/document.hpp"
#include "table/treedata.hpp"

namespace m03make_bookmark {

// `pdf_document` with the bookmarks of `df`'s first `N` level cells appended to its
// outline (a cell without text, empty or "None" gets none; rows without pages or
// whose first page is not in the document are skipped). Throws what toc::get_toc and
// toc::set_toc throw.
pdf::Document add_bookmarks_to_pdf(const table::TreeData& df, int N, pdf::Document pdf_document);

}  // namespace m03make_bookmark
