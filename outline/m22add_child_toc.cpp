#include "outline/m22add_child_toc.hpp"

#include "outline/toc.hpp"

namespace m22add_child_toc {

pdf::Document add_children_to_existing_toc(pdf::Document doc, const outline::TocDict& toc_dict) {
  const toc::Toc original_toc = toc::get_toc(doc);
  const int page_count = doc.page_count();
  toc::Toc updated_toc;
  updated_toc.reserve(original_toc.size());
  for (const toc::TocEntry& parent : original_toc) {
    updated_toc.push_back(parent);
    const auto children = toc_dict.find({parent.page, parent.title});
    if (children == toc_dict.end()) continue;
    for (const toc::TocEntry& entry : children->second) {
      // A child without a target would land on a page of an earlier file; it keeps
      // having none.
      int actual_page = entry.page == -1 ? -1 : parent.page + entry.page - 1;
      // When an earlier file gave fewer pages than the table counted, later files
      // sit lower than their first page says; a child past the last page keeps its
      // place without a target rather than ending the whole run.
      if (actual_page > page_count) actual_page = -1;
      updated_toc.push_back(toc::TocEntry{parent.level + entry.level, entry.title, actual_page, {}});
    }
  }
  toc::set_toc(doc, updated_toc);
  return doc;
}

}  // namespace m22add_child_toc
