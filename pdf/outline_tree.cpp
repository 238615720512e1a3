#include "pdf/outline_tree.hpp"

#include <memory>
#include <string>
#include <utility>

#include "pdf/context.hpp"

namespace pdf {

using detail::context;
using detail::guard;

namespace {

struct OutlineDrop {
  void operator()(fz_outline* outline) const { fz_drop_outline(context(), outline); }
};
using OutlinePtr = std::unique_ptr<fz_outline, OutlineDrop>;

// The deepest level that the engine's loader would reach on `doc`'s outline, but
// counted without recursion, stopping as soon as it passes `limit`. The walk takes
// the loader's order (an item, its children, then its next sibling) and stops where
// an item comes round again: the loader refuses such an outline before it nests any
// deeper. A /First that is no dictionary still costs the loader one more level.
int outline_depth(fz_context* ctx, pdf_document* doc, int limit) {
  pdf_obj* root = pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Root));
  pdf_obj* item = pdf_dict_get(ctx, pdf_dict_get(ctx, root, PDF_NAME(Outlines)), PDF_NAME(First));
  if (item == nullptr) return 0;
  pdf_mark_bits* marks = pdf_new_mark_bits(ctx, doc);
  pdf_obj** resume = nullptr;  // the next sibling of every open ancestor
  int open = 0, capacity = 0, depth = 1, deepest = 0;
  bool repeated = false;
  fz_var(resume);
  fz_try(ctx) {
    while (!repeated) {
      while (item != nullptr && pdf_is_dict(ctx, item) && deepest <= limit) {
        if (pdf_mark_bits_set(ctx, marks, item)) {
          repeated = true;
          break;
        }
        deepest = fz_maxi(deepest, depth);
        pdf_obj* next = pdf_dict_get(ctx, item, PDF_NAME(Next));
        pdf_obj* first = pdf_dict_get(ctx, item, PDF_NAME(First));
        if (first != nullptr && pdf_is_dict(ctx, first)) {
          if (open == capacity) {
            capacity = capacity != 0 ? capacity * 2 : 64;
            resume = static_cast<pdf_obj**>(fz_realloc(ctx, resume, sizeof(pdf_obj*) * static_cast<size_t>(capacity)));
          }
          resume[open++] = next;
          item = first;
          ++depth;
          continue;
        }
        if (first != nullptr) deepest = fz_maxi(deepest, depth + 1);
        item = next;
      }
      if (repeated || open == 0 || deepest > limit) break;
      item = resume[--open];
      --depth;
    }
  }
  fz_always(ctx) {
    fz_free(ctx, resume);
    pdf_drop_mark_bits(ctx, marks);
  }
  fz_catch(ctx) { fz_rethrow(ctx); }
  return deepest;
}

}  // namespace

std::vector<OutlineNode> load_outline(const Document& doc, int max_depth) {
  pdf_document* pdoc = detail::raw(doc);
  int depth = 0;
  guard([&](fz_context* ctx) { depth = outline_depth(ctx, pdoc, max_depth); });
  if (depth > max_depth) {
    throw Error("outline nested deeper than " + std::to_string(max_depth) + " levels");
  }
  fz_outline* loaded = nullptr;
  guard([&](fz_context* ctx) { loaded = fz_load_outline(ctx, &pdoc->super); });
  OutlinePtr outline(loaded);

  std::vector<OutlineNode> nodes;
  // An explicit stack keeps deep outlines off the call stack.
  std::vector<std::pair<const fz_outline*, int>> pending;
  if (outline) pending.emplace_back(outline.get(), 1);
  while (!pending.empty()) {
    auto [item, depth] = pending.back();
    pending.pop_back();
    OutlineNode node;
    node.depth = depth;
    node.has_title = item->title != nullptr;
    if (node.has_title) node.title = item->title;
    node.has_uri = item->uri != nullptr;
    if (node.has_uri) {
      node.uri = item->uri;
      node.external = fz_is_external_link(context(), item->uri) != 0;
    }
    node.page = item->page.chapter == 0 ? item->page.page : -1;
    nodes.push_back(std::move(node));
    if (item->next != nullptr) pending.emplace_back(item->next, depth);
    if (item->down != nullptr) pending.emplace_back(item->down, depth + 1);
  }
  return nodes;
}

int resolve_link_page(const Document& doc, const std::string& uri) {
  pdf_document* pdoc = detail::raw(doc);
  const char* text = uri.c_str();
  int page = -1;
  guard([&](fz_context* ctx) {
    float x = 0, y = 0;
    fz_location location = fz_resolve_link(ctx, &pdoc->super, text, &x, &y);
    page = fz_page_number_from_location(ctx, &pdoc->super, location);
  });
  return page;
}

}  // namespace pdf
