#pragma once
// Internal to pdf/: every page object of a document in one walk of its page tree.
#include "pdf/context.hpp"
#include "pdf/page_index.hpp"

// The page map read below (fwd_page_map, map_page_count) is MuPDF 1.21's own.
static_assert(FZ_VERSION_MAJOR == 1 && FZ_VERSION_MINOR == 21, "page_walk.hpp reads MuPDF 1.21 internals");

namespace pdf::detail {

// Calls `visit(ctx, index, page)` for pages 0 .. count - 1 in order, with `page` the
// page's object (borrowed for the call). The pages come from one walk of the tree;
// a page past the damage of a damaged tree is asked of the engine, whose error then
// ends the walk. Call outside fz_try; `visit` follows the rules of guard(). Throws
// pdf::Error with the engine's message.
template <class Visit>
void for_each_page(const Document& document, int count, Visit&& visit) {
  const PageIndex pages(document);
  pdf_document* doc = raw(document);
  const int found = pages.size();
  guard([&](fz_context* ctx) {
    for (int i = 0; i < count; ++i) visit(ctx, i, i < found ? pages.page(i) : pdf_lookup_page_obj(ctx, doc, i));
  });
}

}  // namespace pdf::detail
