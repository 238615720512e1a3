#pragma once
// Hangs every collected source outline below the bookmark of its file.
#include "outline/types.hpp"
#include "pdf/document.hpp"

namespace m22add_child_toc {

// `doc` with, after every outline entry whose (page, title) is a key of `toc_dict`,
// that key's outline one level deeper and moved to the entry's page (a child page p
// lands on page + p - 1; a child without a target, page -1, stays without one).
// Reads and replaces the outline once. Throws what toc::get_toc and toc::set_toc
// throw.
pdf::Document add_children_to_existing_toc(pdf::Document doc, const outline::TocDict& toc_dict);

}  // namespace m22add_child_toc
