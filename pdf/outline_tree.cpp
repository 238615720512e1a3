#include "pdf/outline_tree.hpp"

#include <memory>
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

}  // namespace

std::vector<OutlineNode> load_outline(const Document& doc) {
  pdf_document* pdoc = detail::raw(doc);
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
