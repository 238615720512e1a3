#pragma once
// Internal to pdf/: one annotation of a source page carried onto its merged page.
//
// An annotation keeps what it shows; of the actions it carries (its /A with every
// action of the /Next chain, each /AA entry, a link's /Dest) only web links, links
// to other files, launches and go-tos stay, a go-to re-targeted to the merged copy
// of its page or left out when that page is not merged. Nothing that would bring a
// page, a page-tree node or the catalog of the source along is copied: /P names the
// new page, and any other entry that reaches one of those is left out.
#include "pdf/context.hpp"
#include "pdf/page_index.hpp"

namespace pdf::detail {

// What the copy of an annotation knows of the merge. Plain pointers only, as it is
// used inside fz_try; the arrays belong to the caller.
struct CarryContext {
  pdf_document* src = nullptr;
  pdf_document* dst = nullptr;
  pdf_graft_map* map = nullptr;
  const PageIndex* pages = nullptr;  // the source's pages
  const int* merged = nullptr;       // per source page: object number of its copy, 0 before
  unsigned char* reach = nullptr;    // per source object: what the search for pages found
  int reach_len = 0;                 // the source's cross-reference length
  int catalog = 0;                   // object number of the source's catalog
  bool last_call = false;            // no page follows: a go-to to a page not merged is dropped
};

enum class Carried { Attached, Dropped, Deferred };

// Copies the annotation `annot` of the source onto the target page `page_ref`.
// Deferred, with nothing attached, when a go-to it carries names a page that is not
// merged yet (never on the last call); a link whose own target is not kept is
// Dropped. Raises on failure of the engine.
Carried carry_annotation(fz_context* ctx, const CarryContext& c, pdf_obj* annot, pdf_obj* page_ref);
Carried carry_link(fz_context* ctx, const CarryContext& c, pdf_obj* annot, pdf_obj* page_ref);

}  // namespace pdf::detail
