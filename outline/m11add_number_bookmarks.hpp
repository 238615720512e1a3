#pragma once
// Page-count suffixes: every bookmark title gets the number of pages it spans.
#include "pdf/document.hpp"

namespace m11add_number_bookmarks {

// `output_pdf` with "_" and the span appended to every outline title: the page of
// the next entry of the same or a shallower level (or the page count + 1) minus the
// entry's own page, negative when that page lies before. Replaces the outline once.
// Throws what toc::get_toc and toc::set_toc throw.
pdf::Document add_page_number_to_bookmarks(pdf::Document output_pdf);

}  // namespace m11add_number_bookmarks
