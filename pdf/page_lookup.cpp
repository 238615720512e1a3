#include "pdf/page_lookup.hpp"

#include <cstddef>

namespace pdf::detail {

namespace {

// A Pages node being walked: the next kid to look at, and the pages found before it.
struct Frame {
  pdf_obj* node;
  int num, next_kid, pages_before;
};

bool is_type(fz_context* ctx, pdf_obj* obj, pdf_obj* type) {
  return pdf_name_eq(ctx, pdf_dict_get(ctx, obj, PDF_NAME(Type)), type) != 0;
}

// A Pages node's /Count when it is a number of pages, else -1.
int count_of(fz_context* ctx, pdf_obj* node) {
  pdf_obj* count = pdf_dict_get(ctx, node, PDF_NAME(Count));
  return pdf_is_int(ctx, count) && pdf_to_int(ctx, count) >= 0 ? pdf_to_int(ctx, count) : -1;
}

// Whether the tree is regular: indirect nodes only, each met once, every kid's
// /Parent its node, every inner node a /Type /Pages whose /Count is the number of
// pages below it, every leaf a /Type /Page, the root without a parent, and `pages`
// pages in all. The walk keeps an explicit stack in engine memory.
bool regular_tree(fz_context* ctx, pdf_document* doc, int pages) {
  pdf_obj* root = pdf_dict_getp(ctx, pdf_trailer(ctx, doc), "Root/Pages");
  if (!pdf_is_indirect(ctx, root) || !is_type(ctx, root, PDF_NAME(Pages)) ||
      pdf_is_dict(ctx, pdf_dict_get(ctx, root, PDF_NAME(Parent))) || count_of(ctx, root) < 0) {
    return false;
  }
  pdf_mark_bits* seen = pdf_new_mark_bits(ctx, doc);
  Frame* stack = nullptr;
  int open = 0, capacity = 0, found = 0;
  bool regular = true;
  fz_var(stack);
  fz_try(ctx) {
    pdf_mark_bits_set(ctx, seen, root);
    capacity = 64;
    stack = static_cast<Frame*>(fz_malloc(ctx, sizeof(Frame) * static_cast<std::size_t>(capacity)));
    stack[open++] = Frame{root, pdf_to_num(ctx, root), 0, 0};
    while (regular && open > 0) {
      Frame& top = stack[open - 1];
      pdf_obj* kids = pdf_dict_get(ctx, top.node, PDF_NAME(Kids));
      if (top.next_kid == pdf_array_len(ctx, kids)) {
        regular = count_of(ctx, top.node) == found - top.pages_before;
        --open;
        continue;
      }
      pdf_obj* kid = pdf_array_get(ctx, kids, top.next_kid++);
      pdf_obj* parent = pdf_dict_get(ctx, kid, PDF_NAME(Parent));
      if (!pdf_is_indirect(ctx, kid) || pdf_mark_bits_set(ctx, seen, kid) || !pdf_is_indirect(ctx, parent) ||
          pdf_to_num(ctx, parent) != top.num) {
        regular = false;
      } else if (is_type(ctx, kid, PDF_NAME(Pages)) && count_of(ctx, kid) >= 0) {
        const Frame frame{kid, pdf_to_num(ctx, kid), 0, found};
        if (open == capacity) {
          capacity *= 2;
          stack = static_cast<Frame*>(fz_realloc(ctx, stack, sizeof(Frame) * static_cast<std::size_t>(capacity)));
        }
        stack[open++] = frame;
      } else if (is_type(ctx, kid, PDF_NAME(Page))) {
        ++found;
      } else {
        regular = false;
      }
    }
  }
  fz_always(ctx) {
    fz_free(ctx, stack);
    pdf_drop_mark_bits(ctx, seen);
  }
  fz_catch(ctx) { fz_rethrow(ctx); }
  return regular && found == pages && pages == pdf_count_pages(ctx, doc);
}

}  // namespace

PageLookup::PageLookup(const Document& doc) : index_(doc) {
  if (!index_.fault().empty()) return;
  pdf_document* pdoc = raw(doc);
  const int pages = index_.size();
  bool regular = false;
  guard([&](fz_context* ctx) { regular = regular_tree(ctx, pdoc, pages); });
  regular_ = regular;
}

int PageLookup::number_of(fz_context* ctx, pdf_document* doc, pdf_obj* page) const {
  if (regular_ && pdf_is_indirect(ctx, page)) {
    const int number = index_.index_of(pdf_to_num(ctx, page));
    if (number >= 0) return number;
  }
  return pdf_lookup_page_number(ctx, doc, page);
}

pdf_obj* PageLookup::object_of(fz_context* ctx, pdf_document* doc, int number) const {
  if (regular_ && number >= 0 && number < index_.size()) return index_.page(number);
  return pdf_lookup_page_obj(ctx, doc, number);
}

}  // namespace pdf::detail
