#include "outline/m11add_number_bookmarks.hpp"

#include <string>
#include <vector>

#include "outline/toc.hpp"

namespace m11add_number_bookmarks {

pdf::Document add_page_number_to_bookmarks(pdf::Document output_pdf) {
  const toc::Toc toc = toc::get_toc(output_pdf);
  const int end_page = output_pdf.page_count() + 1;

  // next_page of every entry, found from the back with a stack of the later entries
  // that no entry in between has hidden: linear instead of a scan per entry.
  std::vector<int> next_page(toc.size(), end_page);
  std::vector<std::size_t> later;
  for (std::size_t i = toc.size(); i-- > 0;) {
    while (!later.empty() && toc[later.back()].level > toc[i].level) later.pop_back();
    if (!later.empty()) next_page[i] = toc[later.back()].page;
    later.push_back(i);
  }

  toc::Toc new_toc;
  new_toc.reserve(toc.size());
  for (std::size_t i = 0; i < toc.size(); ++i) {
    const toc::TocEntry& entry = toc[i];
    const int page_diff = next_page[i] - entry.page;
    new_toc.push_back(toc::TocEntry{entry.level, entry.title + "_" + std::to_string(page_diff), entry.page, {}});
  }
  toc::set_toc(output_pdf, new_toc);
  return output_pdf;
}

}  // namespace m11add_number_bookmarks
