#include "pdf/outline_tree.hpp"

#include <string>

#include "pdf/context.hpp"
#include "pdf/outline_survey.hpp"
#include "pdf/page_lookup.hpp"

namespace pdf {

using detail::guard;
using detail::PageLookup;
using Target = OutlineNode::Target;

namespace {

// One item's target before it is resolved: its kind and, when internal, the page
// that the loader's link text names.
struct ItemTarget {
  Target kind = Target::None;
  int page = -1;
};

// The loader's destination lookup: names through the document's name trees,
// dictionaries through /D, ten steps at most.
pdf_obj* resolve_dest(fz_context* ctx, pdf_document* doc, pdf_obj* dest) {
  for (int step = 0; step <= 10; ++step) {
    if (pdf_is_name(ctx, dest) || pdf_is_string(ctx, dest)) {
      dest = pdf_lookup_dest(ctx, doc, dest);
    } else if (pdf_is_array(ctx, dest) || pdf_is_indirect(ctx, dest)) {
      return dest;
    } else if (pdf_is_dict(ctx, dest)) {
      dest = pdf_dict_get(ctx, dest, PDF_NAME(D));
    } else {
      return nullptr;
    }
  }
  return nullptr;
}

// The page that the loader's parse of destination `dest` names, with its failures;
// false when the destination gives no target. Only the page lookups differ from the
// engine's: they go through `pages` instead of a walk of the tree each.
bool dest_page(fz_context* ctx, pdf_document* doc, const PageLookup& pages, pdf_obj* dest, int* page) {
  dest = resolve_dest(ctx, doc, dest);
  if (dest == nullptr || pdf_array_len(ctx, dest) < 1) return false;
  pdf_obj* page_obj = pdf_array_get(ctx, dest, 0);
  int number = 0;
  if (pdf_is_int(ctx, page_obj)) {
    number = pdf_to_int(ctx, page_obj);
    page_obj = pages.object_of(ctx, doc, number);
  } else {
    number = pages.number_of(ctx, doc, page_obj);
  }
  *page = fz_clampi(number, 0, pdf_count_pages(ctx, doc) - 1);
  // The loader maps the destination's point through the page; a page object it
  // cannot read fails the outline there.
  fz_matrix ctm;
  pdf_page_obj_transform(ctx, page_obj, nullptr, &ctm);
  return true;
}

// Title and target of one item as the loader reads them: /Dest before /A, a go-to
// action through its /D, every other action through the engine's own parse.
void read_item(fz_context* ctx, pdf_document* doc, const PageLookup& pages, pdf_obj* item, const char** title,
               ItemTarget* target) {
  pdf_obj* obj = pdf_dict_get(ctx, item, PDF_NAME(Title));
  *title = obj != nullptr ? pdf_to_text_string(ctx, obj) : "";
  if ((obj = pdf_dict_get(ctx, item, PDF_NAME(Dest))) != nullptr) {
    if (dest_page(ctx, doc, pages, obj, &target->page)) target->kind = Target::Internal;
  } else if ((obj = pdf_dict_get(ctx, item, PDF_NAME(A))) != nullptr) {
    if (pdf_name_eq(ctx, PDF_NAME(GoTo), pdf_dict_get(ctx, obj, PDF_NAME(S)))) {
      if (dest_page(ctx, doc, pages, pdf_dict_get(ctx, obj, PDF_NAME(D)), &target->page)) {
        target->kind = Target::Internal;
      }
    } else if (char* uri = pdf_parse_link_action(ctx, doc, obj, -1)) {
      if (fz_is_external_link(ctx, uri)) {
        target->kind = Target::External;
      } else {
        target->kind = Target::Internal;
        target->page = pdf_parse_link_uri(ctx, uri).loc.page;
      }
      fz_free(ctx, uri);
    }
  }
}

// The loader resolves every item's link, with or without a target: one without or
// with an external target resolves to the first page. A page that resolution cannot
// find or read fails the outline.
void resolve(fz_context* ctx, pdf_document* doc, const PageLookup& pages, ItemTarget* target) {
  const int page = target->kind == Target::Internal ? target->page : 0;
  if (page < 0) {
    target->page = -1;
    return;
  }
  fz_rect box;
  fz_matrix ctm;
  pdf_page_obj_transform(ctx, pages.object_of(ctx, doc, page), &box, &ctm);
}

// The loader's check of the tree: it caches the page tree first (and fails where
// that fails), then walks every item.
void check_tree(fz_context* ctx, pdf_document* doc, int limit, detail::OutlineSurvey* found) {
  pdf_obj* root = pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Root));
  if (pdf_dict_get(ctx, pdf_dict_get(ctx, root, PDF_NAME(Outlines)), PDF_NAME(First)) == nullptr) return;
  pdf_load_page_tree(ctx, doc);
  fz_try(ctx) { detail::survey_outline(ctx, doc, limit, true, found); }
  fz_always(ctx) { pdf_drop_page_tree(ctx, doc); }
  fz_catch(ctx) { fz_rethrow(ctx); }
}

}  // namespace

std::vector<OutlineNode> load_outline(const Document& doc, int max_depth) {
  pdf_document* pdoc = detail::raw(doc);
  detail::OutlineSurvey survey;
  detail::OutlineSurvey* found = &survey;
  guard([&](fz_context* ctx) { check_tree(ctx, pdoc, max_depth, found); });
  if (found->deepest > max_depth) {
    throw Error("outline nested deeper than " + std::to_string(max_depth) + " levels");
  }
  if (found->repeated) throw Error("Cycle detected in outlines");
  std::vector<OutlineNode> nodes;
  if (found->count == 0) return nodes;

  const PageLookup pages(doc);
  nodes.reserve(static_cast<std::size_t>(found->count));
  for (int i = 0; i < found->count; ++i) {
    pdf_obj* item = found->visits[i].item;
    const char* title = "";
    ItemTarget target;
    guard([&](fz_context* ctx) {
      read_item(ctx, pdoc, pages, item, &title, &target);
      resolve(ctx, pdoc, pages, &target);
    });
    OutlineNode node;
    node.depth = found->visits[i].level;
    node.title = title;
    node.target = target.kind;
    if (target.kind == Target::Internal) node.page = target.page;
    nodes.push_back(std::move(node));
  }
  return nodes;
}

}  // namespace pdf
