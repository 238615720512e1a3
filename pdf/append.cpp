#include "pdf/append.hpp"

#include <optional>

#include "pdf/annot_carry.hpp"
#include "pdf/context.hpp"
#include "pdf/page_index.hpp"

namespace pdf {

using detail::Carried;
using detail::context;
using detail::guard;

namespace {

// Copies the page-level entries of `src_page` into a new page dictionary of the
// target, inherited ones included. Raises on failure; returns a new reference.
pdf_obj* copy_page_dict(fz_context* ctx, pdf_graft_map* map, pdf_document* dst, pdf_obj* src_page) {
  static pdf_obj* const inheritable[] = {PDF_NAME(MediaBox), PDF_NAME(CropBox), PDF_NAME(Rotate), PDF_NAME(Resources)};
  static pdf_obj* const own[] = {PDF_NAME(Contents), PDF_NAME(BleedBox), PDF_NAME(TrimBox),
                                 PDF_NAME(ArtBox),   PDF_NAME(UserUnit), PDF_NAME(Group)};
  pdf_obj* page = pdf_new_dict(ctx, dst, 12);
  fz_try(ctx) {
    pdf_dict_put(ctx, page, PDF_NAME(Type), PDF_NAME(Page));
    for (pdf_obj* key : inheritable) {
      pdf_obj* value = pdf_dict_get_inheritable(ctx, src_page, key);
      if (value != nullptr) pdf_dict_put_drop(ctx, page, key, pdf_graft_mapped_object(ctx, map, value));
    }
    for (pdf_obj* key : own) {
      pdf_obj* value = pdf_dict_get(ctx, src_page, key);
      if (value != nullptr) pdf_dict_put_drop(ctx, page, key, pdf_graft_mapped_object(ctx, map, value));
    }
  }
  fz_catch(ctx) {
    pdf_drop_obj(ctx, page);
    fz_rethrow(ctx);
  }
  return page;
}

// Pages per intermediate node of the page tree that this layer grows.
constexpr int kPagesPerNode = 64;

// Puts `page_ref` after the last page. A document this layer created gets a
// two-level page tree: the root holds nodes of up to kPagesPerNode pages each, so
// appending costs the same for the thousandth file as for the first, and looking a
// page up walks a few dozen kids rather than every page. MuPDF's general insert
// (used for any other tree) walks the whole tree on every call.
void append_to_page_tree(fz_context* ctx, pdf_document* dst, pdf_obj* page_ref) {
  pdf_obj* root = pdf_dict_getp(ctx, pdf_trailer(ctx, dst), "Root/Pages");
  pdf_obj* kids = pdf_dict_get(ctx, root, PDF_NAME(Kids));
  const int kid_count = pdf_array_len(ctx, kids);
  pdf_obj* last = kid_count > 0 ? pdf_array_get(ctx, kids, kid_count - 1) : nullptr;
  const bool ours = pdf_is_array(ctx, kids) &&
                    (kid_count == 0 || pdf_name_eq(ctx, pdf_dict_get(ctx, last, PDF_NAME(Type)), PDF_NAME(Pages)));
  if (!ours) {
    pdf_insert_page(ctx, dst, -1, page_ref);
    return;
  }
  if (last == nullptr || pdf_dict_get_int(ctx, last, PDF_NAME(Count)) >= kPagesPerNode) {
    pdf_obj* node = pdf_add_new_dict(ctx, dst, 4);
    fz_try(ctx) {
      pdf_dict_put(ctx, node, PDF_NAME(Type), PDF_NAME(Pages));
      pdf_dict_put(ctx, node, PDF_NAME(Parent), root);
      pdf_dict_put_array(ctx, node, PDF_NAME(Kids), kPagesPerNode);
      pdf_dict_put_int(ctx, node, PDF_NAME(Count), 0);
      pdf_array_push(ctx, kids, node);
    }
    fz_always(ctx) { pdf_drop_obj(ctx, node); }
    fz_catch(ctx) { fz_rethrow(ctx); }
    last = pdf_array_get(ctx, kids, kid_count);
  }
  pdf_dict_put(ctx, page_ref, PDF_NAME(Parent), last);
  pdf_array_push(ctx, pdf_dict_get(ctx, last, PDF_NAME(Kids)), page_ref);
  pdf_dict_put_int(ctx, last, PDF_NAME(Count), pdf_dict_get_int(ctx, last, PDF_NAME(Count)) + 1);
  pdf_dict_put_int(ctx, root, PDF_NAME(Count), pdf_dict_get_int(ctx, root, PDF_NAME(Count)) + 1);
}

// Holds one reference of the engine until the scope ends, however it ends.
struct HeldRef {
  pdf_obj* obj;
  ~HeldRef() { pdf_drop_obj(context(), obj); }
};

}  // namespace

// An annotation that waits for the page its go-to names.
struct Deferred {
  pdf_obj* annot;  // the source's annotation, a reference of our own
  bool link;
  int holder;  // object number of the merged page it goes on
};

struct PageAppender::State {
  State(pdf_document* target, const Document& source) : dst(target), src(detail::raw(source)), source_pages(source) {}

  pdf_document* dst;
  pdf_document* src;
  PageIndex source_pages;
  pdf_graft_map* map = nullptr;
  // per source page: object number of its merged copy, 0 until it is merged
  std::vector<int> merged;
  // per source object number: what the search for the source's structure found
  std::vector<unsigned char> reach;
  int catalog = 0;
  std::vector<Deferred> deferred;

  ~State() {
    fz_context* ctx = context();
    for (Deferred& d : deferred) pdf_drop_obj(ctx, d.annot);
    pdf_drop_graft_map(ctx, map);
  }

  detail::CarryContext carry_context(bool last_call) {
    return detail::CarryContext{
        src, dst, map, &source_pages, merged.data(), reach.data(), static_cast<int>(reach.size()), catalog, last_call};
  }

  // The copy of source page `index` after the last page of the target, as a new
  // reference; `annotations` receives the number of its annotations.
  pdf_obj* copy_page(int index, int* annotations) {
    pdf_obj* src_page = source_pages.page(index);
    pdf_obj* page_ref = nullptr;
    guard([&](fz_context* ctx) {
      pdf_obj* page = copy_page_dict(ctx, map, dst, src_page);
      fz_try(ctx) {
        page_ref = pdf_add_object(ctx, dst, page);
        append_to_page_tree(ctx, dst, page_ref);
        *annotations = pdf_array_len(ctx, pdf_dict_get(ctx, src_page, PDF_NAME(Annots)));
      }
      fz_always(ctx) { pdf_drop_obj(ctx, page); }
      fz_catch(ctx) {
        pdf_drop_obj(ctx, page_ref);
        fz_rethrow(ctx);
      }
    });
    return page_ref;
  }

  // Annotation `i` of source page `index`, borrowed, and how it is carried: `link`
  // says by the rules of links; false when it is carried not at all (a popup goes
  // with its parent, which is carried without it).
  bool annotation(int index, int i, pdf_obj** annot, bool* link) const {
    pdf_obj* src_page = source_pages.page(index);
    bool carried = false;
    guard([&](fz_context* ctx) {
      *annot = pdf_array_get(ctx, pdf_dict_get(ctx, src_page, PDF_NAME(Annots)), i);
      pdf_obj* subtype = pdf_dict_get(ctx, *annot, PDF_NAME(Subtype));
      *link = pdf_name_eq(ctx, subtype, PDF_NAME(Link));
      carried = pdf_is_dict(ctx, *annot) && !pdf_name_eq(ctx, subtype, PDF_NAME(Popup));
    });
    return carried;
  }

  Carried carry_annotation(pdf_obj* annot, pdf_obj* page_ref, bool last_call) {
    const detail::CarryContext c = carry_context(last_call);
    Carried carried = Carried::Dropped;
    guard([&](fz_context* ctx) { carried = detail::carry_annotation(ctx, c, annot, page_ref); });
    return carried;
  }

  Carried carry_link(pdf_obj* annot, pdf_obj* page_ref, bool last_call) {
    const detail::CarryContext c = carry_context(last_call);
    Carried carried = Carried::Dropped;
    guard([&](fz_context* ctx) { carried = detail::carry_link(ctx, c, annot, page_ref); });
    return carried;
  }

  Carried carry(pdf_obj* annot, bool link, pdf_obj* page_ref, bool last_call) {
    return link ? carry_link(annot, page_ref, last_call) : carry_annotation(annot, page_ref, last_call);
  }
};

PageAppender::PageAppender(Document& target, const Document& source) {
  if (source.needs_password()) throw Error(kPasswordProtected);
  state_ = std::make_unique<State>(detail::raw(target), source);
  State& s = *state_;
  // A tree that gives no page at all, whatever page count the file shows, would
  // make the file vanish from the merge without a word.
  if (s.source_pages.size() == 0 && !s.source_pages.fault().empty()) throw Error(s.source_pages.fault());
  s.merged.assign(static_cast<std::size_t>(s.source_pages.size()), 0);
  int objects = 0;
  guard([&](fz_context* ctx) {
    s.map = pdf_new_graft_map(ctx, s.dst);
    objects = pdf_xref_len(ctx, s.src);
    s.catalog = pdf_to_num(ctx, pdf_dict_get(ctx, pdf_trailer(ctx, s.src), PDF_NAME(Root)));
  });
  s.reach.assign(static_cast<std::size_t>(objects), 0);
}

PageAppender::~PageAppender() = default;

void PageAppender::append(int index) {
  State& s = *state_;
  const PageIndex& pages = s.source_pages;
  if (index < 0 || index >= pages.size()) {
    throw Error(pages.fault().empty() ? "cannot find page " + std::to_string(index + 1) + " in page tree"
                                      : pages.fault());
  }
  int annotations = 0;
  const HeldRef page{s.copy_page(index, &annotations)};
  int page_num = 0;
  guard([&](fz_context* ctx) { page_num = pdf_to_num(ctx, page.obj); });
  s.merged[static_cast<std::size_t>(index)] = page_num;

  for (int i = 0; i < annotations; ++i) {
    pdf_obj* annot = nullptr;
    bool link = false;
    if (!s.annotation(index, i, &annot, &link) || s.carry(annot, link, page.obj, false) != Carried::Deferred) continue;
    s.deferred.push_back(Deferred{nullptr, link, page_num});
    s.deferred.back().annot = pdf_keep_obj(context(), annot);
  }
}

void PageAppender::finish() {
  State& s = *state_;
  std::vector<Deferred> deferred;
  deferred.swap(s.deferred);
  // The first failure, kept whole so that its engine code reaches the caller.
  std::optional<Error> failure;
  for (Deferred& d : deferred) {
    const HeldRef annot{d.annot};
    if (failure) continue;
    try {
      pdf_obj* holder = nullptr;
      guard([&](fz_context* ctx) { holder = pdf_new_indirect(ctx, s.dst, d.holder, 0); });
      const HeldRef held{holder};
      s.carry(annot.obj, d.link, holder, true);
    } catch (const Error& e) {
      failure = e;
    }
  }
  if (failure) throw *failure;
}

}  // namespace pdf
