/*
 * Turns the outline that fz_load_outline builds into a flat list of nodes in reading order, with
 * depths counted from 1. A survey of the raw objects runs first, and the load is refused when
 * items nest deeper than kMaxOutlineDepth or one is not an indirect object. The loaded tree is
 * owned by a smart pointer, so it is dropped even if building the list throws.
 */
#include <memory>
#include <utility>

#include "pdf/context.hpp"
#include "pdf/outline_survey.hpp"
#include "pdf/outline_tree.hpp"

namespace pdf {

using detail::context;
using detail::guard;

namespace {

struct OutlineDrop {
  void operator()(fz_outline* outline) const { fz_drop_outline(context(), outline); }
};
using OutlinePtr = std::unique_ptr<fz_outline, OutlineDrop>;

}  // namespace

bool engine_can_load_outline(const Document& doc) {
  pdf_document* pdoc = detail::raw(doc);
  detail::OutlineSurvey survey;
  detail::OutlineSurvey* found = &survey;
  // Passing false for mending keeps this a pure check that leaves the document's objects
  // unchanged.
  guard([&](fz_context* ctx) { detail::survey_outline(ctx, pdoc, kMaxOutlineDepth, false, found); });
  return found->deepest <= kMaxOutlineDepth && !found->direct;
}

std::vector<OutlineNode> load_outline_by_engine(const Document& doc) {
  pdf_document* pdoc = detail::raw(doc);
  if (!engine_can_load_outline(doc)) throw Error("outline out of the engine's reach");
  fz_outline* loaded = nullptr;
  guard([&](fz_context* ctx) { loaded = fz_load_outline(ctx, &pdoc->super); });
  OutlinePtr outline(loaded);

  std::vector<OutlineNode> nodes;
  // An explicit stack keeps the loaded tree's depth off the call stack.
  std::vector<std::pair<const fz_outline*, int>> pending;
  if (outline) pending.emplace_back(outline.get(), 1);
  while (!pending.empty()) {
    auto [item, depth] = pending.back();
    pending.pop_back();
    OutlineNode node;
    node.depth = depth;
    if (item->title != nullptr) node.title = item->title;
    if (item->uri != nullptr) {
      const bool external = fz_is_external_link(context(), item->uri) != 0;
      node.target = external ? OutlineNode::Target::External : OutlineNode::Target::Internal;
      if (!external) node.page = item->page.chapter == 0 ? item->page.page : -1;
    }
    nodes.push_back(std::move(node));
    // The sibling is pushed before the child so that the child is popped first: A with child B and
    // sibling C gives A at 1, B at 2, C at 1.
    if (item->next != nullptr) pending.emplace_back(item->next, depth);
    if (item->down != nullptr) pending.emplace_back(item->down, depth + 1);
  }
  return nodes;
}

}  // namespace pdf
