#pragma once
// Internal to pdf/: every page object of a document in one walk of its page tree.
#include "pdf/context.hpp"

// The page map read below (fwd_page_map, map_page_count) is MuPDF 1.21's own.
static_assert(FZ_VERSION_MAJOR == 1 && FZ_VERSION_MINOR == 21, "page_walk.hpp reads MuPDF 1.21 internals");

namespace pdf::detail {

// Calls `visit(ctx, index, page)` for pages 0 .. count - 1 in order, with `page` the
// page's object (borrowed for the call). Uses the engine's page map when it can be
// built, so the walk costs one pass over the tree instead of one lookup per page;
// each page object is loaded and dropped here, since a lookup through the engine
// while the map is held keeps a reference that is never given back. Must run inside
// fz_try (it raises); `visit` follows the rules of guard().
template <class Visit>
void for_each_page(fz_context* ctx, pdf_document* doc, int count, Visit&& visit) {
  int cached = 0;
  pdf_obj* page = nullptr;
  fz_var(cached);
  fz_var(page);
  fz_try(ctx) {
    pdf_load_page_tree(ctx, doc);
    cached = 1;
  }
  fz_catch(ctx) { cached = 0; }
  fz_try(ctx) {
    const bool mapped = cached && doc->fwd_page_map != nullptr && doc->map_page_count >= count;
    for (int i = 0; i < count; ++i) {
      page = mapped ? pdf_load_object(ctx, doc, doc->fwd_page_map[i])
                    : pdf_keep_obj(ctx, pdf_lookup_page_obj(ctx, doc, i));
      visit(ctx, i, page);
      pdf_drop_obj(ctx, page);
      page = nullptr;
    }
  }
  fz_always(ctx) {
    pdf_drop_obj(ctx, page);
    if (cached) pdf_drop_page_tree(ctx, doc);
  }
  fz_catch(ctx) { fz_rethrow(ctx); }
}

}  // namespace pdf::detail
