#include "pdf/page_index.hpp"

#include <unordered_set>

#include "pdf/context.hpp"

namespace pdf {

using detail::context;
using detail::guard;

namespace {

// `value` resolved, as a new reference. An object the engine cannot load raises
// with the engine's message; resolving through pdf_dict_get would read it as null.
pdf_obj* load(fz_context* ctx, pdf_document* doc, pdf_obj* value) {
  if (pdf_is_indirect(ctx, value)) return pdf_load_object(ctx, doc, pdf_to_num(ctx, value));
  return pdf_keep_obj(ctx, value);
}

enum class Kind { Node, Page, Other };

// An inner node by its /Type, or, without one, by holding kids and no media box,
// as the engine's lookup decides; any other dictionary is a page, so a mistyped
// page still counts as the engine counts it.
Kind kind_of(fz_context* ctx, pdf_obj* obj) {
  if (!pdf_is_dict(ctx, obj)) return Kind::Other;
  pdf_obj* type = pdf_dict_get(ctx, obj, PDF_NAME(Type));
  const bool node = type != nullptr ? pdf_name_eq(ctx, type, PDF_NAME(Pages))
                                    : pdf_dict_get(ctx, obj, PDF_NAME(Kids)) != nullptr &&
                                          pdf_dict_get(ctx, obj, PDF_NAME(MediaBox)) == nullptr;
  return node ? Kind::Node : Kind::Page;
}

}  // namespace

void PageIndex::Drop::operator()(pdf_obj* obj) const { pdf_drop_obj(context(), obj); }

PageIndex::PageIndex(const Document& document) {
  pdf_document* doc = detail::raw(document);
  pdf_obj* root = nullptr;
  bool counted = false;
  int claimed = 0;
  try {
    guard([&](fz_context* ctx) {
      pdf_obj* catalog = pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Root));
      root = load(ctx, doc, pdf_dict_get(ctx, catalog, PDF_NAME(Pages)));
      pdf_obj* count = pdf_dict_get(ctx, root, PDF_NAME(Count));
      counted = pdf_is_number(ctx, count);
      claimed = pdf_to_int(ctx, count);
    });
  } catch (const Error& e) {
    fault_ = e.what();
    return;
  }
  Ref owned(root);
  bool is_node = false;
  guard([&](fz_context* ctx) { is_node = kind_of(ctx, root) == Kind::Node; });
  if (!is_node) {
    fault_ = "cannot find page tree";
  } else if (!counted) {
    fault_ = "page tree gives no page count";
  } else if (claimed < 0) {
    fault_ = "page tree claims " + std::to_string(claimed) + " pages";
  } else {
    walk(doc, std::move(owned), claimed);
  }
}

void PageIndex::walk(pdf_document* doc, Ref root, int claimed) {
  struct Frame {
    pdf_obj* node;  // borrowed from nodes_
    int next;
    int kids;
  };
  std::vector<Frame> pending;
  std::unordered_set<pdf_obj*> met;
  auto enter = [&](Ref node) {
    pdf_obj* raw = node.get();
    if (!met.insert(raw).second) return false;
    int kids = 0;
    guard([&](fz_context* ctx) { kids = pdf_array_len(ctx, pdf_dict_get(ctx, raw, PDF_NAME(Kids))); });
    nodes_.push_back(std::move(node));
    pending.push_back(Frame{raw, 0, kids});
    return true;
  };
  enter(std::move(root));
  while (!pending.empty() && size() < claimed) {
    Frame& frame = pending.back();
    if (frame.next == frame.kids) {
      pending.pop_back();
      continue;
    }
    pdf_obj* parent = frame.node;
    const int at = frame.next++;
    pdf_obj* kid = nullptr;
    int object = 0;
    Kind kind = Kind::Other;
    try {
      guard([&](fz_context* ctx) {
        pdf_obj* entry = pdf_array_get(ctx, pdf_dict_get(ctx, parent, PDF_NAME(Kids)), at);
        object = pdf_is_indirect(ctx, entry) ? pdf_to_num(ctx, entry) : 0;
        kid = load(ctx, doc, entry);
        kind = kind_of(ctx, kid);
      });
    } catch (const Error& e) {
      fault_ = e.what();
      return;
    }
    Ref owned(kid);
    if (kind == Kind::Other) {
      fault_ = "non-page object in page tree";
      return;
    }
    if (kind == Kind::Node) {
      // A node met again would list its pages once more, or forever when it is its
      // own ancestor.
      if (!enter(std::move(owned))) {
        fault_ = "cycle in page tree";
        return;
      }
      continue;
    }
    if (object > 0) index_of_object_.emplace(object, size());
    pages_.push_back(std::move(owned));
  }
  if (size() < claimed) fault_ = "cannot find page " + std::to_string(size() + 1) + " in page tree";
}

int PageIndex::index_of(int object) const {
  auto it = index_of_object_.find(object);
  return it == index_of_object_.end() ? -1 : it->second;
}

}  // namespace pdf
