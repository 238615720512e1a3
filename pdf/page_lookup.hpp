#pragma once
// Internal to pdf/: the engine's two page lookups (page object -> number, number ->
// page object), answered from a PageIndex where that gives the engine's own answer.
// The engine's lookups without its page map walk the tree once per call: number of
// a page upward through /Parent and the /Count of the nodes before it, object of a
// number downward by /Count. Both agree with one walk of the tree exactly when the
// tree is regular; for any other tree, and for objects and numbers that the index
// does not hold, the engine is asked, with its answer and its failures.
#include "pdf/context.hpp"
#include "pdf/page_index.hpp"

namespace pdf::detail {

class PageLookup {
 public:
  // One walk of `doc`'s page tree for the index, and one to see whether it is
  // regular. Throws pdf::Error with the engine's message.
  explicit PageLookup(const Document& doc);

  // As pdf_lookup_page_number: the number of page object `page`, -1 for none. Runs
  // inside fz_try (it raises).
  int number_of(fz_context* ctx, pdf_document* doc, pdf_obj* page) const;

  // As pdf_lookup_page_obj: the page object of page `number`, borrowed. Runs inside
  // fz_try (it raises "cannot find page N in page tree" and the like).
  pdf_obj* object_of(fz_context* ctx, pdf_document* doc, int number) const;

 private:
  PageIndex index_;
  bool regular_ = false;
};

}  // namespace pdf::detail
