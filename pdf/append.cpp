#include "pdf/append.hpp"

#include <unordered_map>

#include "pdf/context.hpp"
#include "pdf/page_index.hpp"

namespace pdf {

using detail::context;
using detail::guard;

namespace {

// A link to another page of the source, created once that page is merged too.
struct PendingLink {
  int target_source_page;  // 0-based page of the source the link goes to
  int new_page_num;        // object number of the merged page that holds the link
  pdf_obj* annot;          // the link annotation in the target document, without /Dest
  pdf_obj* dest_tail;      // the destination array after its page entry, in the target
};

enum class LinkKind { KeepAsIs, ToPage, Drop };

// How a link annotation of the source is carried over; for ToPage, `dest` receives
// the explicit destination array (borrowed).
LinkKind classify_link(fz_context* ctx, pdf_document* src, pdf_obj* annot, pdf_obj** dest) {
  *dest = nullptr;
  pdf_obj* target = pdf_dict_get(ctx, annot, PDF_NAME(Dest));
  if (target == nullptr) {
    pdf_obj* action = pdf_dict_get(ctx, annot, PDF_NAME(A));
    if (action == nullptr) return LinkKind::Drop;
    pdf_obj* kind = pdf_dict_get(ctx, action, PDF_NAME(S));
    if (pdf_name_eq(ctx, kind, PDF_NAME(URI)) || pdf_name_eq(ctx, kind, PDF_NAME(GoToR)) ||
        pdf_name_eq(ctx, kind, PDF_NAME(Launch))) {
      return LinkKind::KeepAsIs;
    }
    if (!pdf_name_eq(ctx, kind, PDF_NAME(GoTo))) return LinkKind::Drop;
    target = pdf_dict_get(ctx, action, PDF_NAME(D));
  }
  if (pdf_is_name(ctx, target) || pdf_is_string(ctx, target)) target = pdf_lookup_dest(ctx, src, target);
  if (pdf_is_dict(ctx, target)) target = pdf_dict_get(ctx, target, PDF_NAME(D));
  if (!pdf_is_array(ctx, target) || pdf_array_len(ctx, target) < 1) return LinkKind::Drop;
  *dest = target;
  return LinkKind::ToPage;
}

}  // namespace

struct PageAppender::State {
  State(pdf_document* target, const Document& source) : dst(target), src(detail::raw(source)), source_pages(source) {}

  pdf_document* dst;
  pdf_document* src;
  PageIndex source_pages;
  pdf_graft_map* map = nullptr;
  // source page index -> object number of its merged copy
  std::unordered_map<int, int> merged;
  std::vector<PendingLink> pending;

  ~State() {
    fz_context* ctx = context();
    for (PendingLink& link : pending) {
      pdf_drop_obj(ctx, link.annot);
      pdf_drop_obj(ctx, link.dest_tail);
    }
    pdf_drop_graft_map(ctx, map);
  }

  // The source page that a destination's first entry names, -1 for none.
  int page_index_of(pdf_obj* page_ref) const {
    int num = 0;
    int direct_index = -1;
    guard([&](fz_context* ctx) {
      if (pdf_is_int(ctx, page_ref)) direct_index = pdf_to_int(ctx, page_ref);
      else num = pdf_to_num(ctx, page_ref);
    });
    if (direct_index >= 0) return direct_index;
    return source_pages.index_of(num);
  }
};

PageAppender::PageAppender(Document& target, const Document& source) {
  if (source.needs_password()) throw Error(kPasswordProtected);
  state_ = std::make_unique<State>(detail::raw(target), source);
  // A tree that gives no page at all, whatever page count the file shows, would
  // make the file vanish from the merge without a word.
  const PageIndex& pages = state_->source_pages;
  if (pages.size() == 0 && !pages.fault().empty()) throw Error(pages.fault());
  pdf_document* dst = state_->dst;
  pdf_graft_map* map = nullptr;
  guard([&](fz_context* ctx) { map = pdf_new_graft_map(ctx, dst); });
  state_->map = map;
}

PageAppender::~PageAppender() = default;

namespace {

// Copies the page-level entries of `src_page` into a new page dictionary of the
// target, inherited ones included. Raises on failure; returns a new reference.
pdf_obj* copy_page_dict(fz_context* ctx, pdf_graft_map* map, pdf_document* dst, pdf_obj* src_page) {
  static pdf_obj* const inheritable[] = {PDF_NAME(MediaBox), PDF_NAME(CropBox), PDF_NAME(Rotate),
                                         PDF_NAME(Resources)};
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

// A direct copy of the annotation `annot` in the target, without the entries that
// would pull other pages or annotations of the source along; `also_drop` names one
// more key to leave out (nullptr for none). Returns a new reference.
pdf_obj* copy_annot(fz_context* ctx, pdf_graft_map* map, pdf_obj* annot, pdf_obj* also_drop,
                    pdf_obj* also_drop2) {
  pdf_obj* shallow = pdf_copy_dict(ctx, pdf_resolve_indirect(ctx, annot));
  pdf_obj* copy = nullptr;
  fz_try(ctx) {
    pdf_dict_del(ctx, shallow, PDF_NAME(P));
    pdf_dict_del(ctx, shallow, PDF_NAME(Popup));
    pdf_dict_del(ctx, shallow, PDF_NAME(Parent));
    pdf_dict_del(ctx, shallow, PDF_NAME(IRT));
    if (also_drop != nullptr) pdf_dict_del(ctx, shallow, also_drop);
    if (also_drop2 != nullptr) pdf_dict_del(ctx, shallow, also_drop2);
    copy = pdf_graft_mapped_object(ctx, map, shallow);
  }
  fz_always(ctx) { pdf_drop_obj(ctx, shallow); }
  fz_catch(ctx) { fz_rethrow(ctx); }
  return copy;
}

// Adds `annot` (a direct dictionary of the target) to the page `page_ref` as an
// indirect object with /P set.
void attach_annot(fz_context* ctx, pdf_document* dst, pdf_obj* page_ref, pdf_obj* annot) {
  pdf_dict_put(ctx, annot, PDF_NAME(P), page_ref);
  pdf_obj* page = pdf_resolve_indirect(ctx, page_ref);
  pdf_obj* annots = pdf_dict_get(ctx, page, PDF_NAME(Annots));
  if (!pdf_is_array(ctx, annots)) annots = pdf_dict_put_array(ctx, page, PDF_NAME(Annots), 4);
  pdf_obj* ref = pdf_add_object(ctx, dst, annot);
  fz_try(ctx) { pdf_array_push(ctx, annots, ref); }
  fz_always(ctx) { pdf_drop_obj(ctx, ref); }
  fz_catch(ctx) { fz_rethrow(ctx); }
}

// The destination array `dest` without its first (page) entry, copied into the target.
pdf_obj* dest_tail(fz_context* ctx, pdf_graft_map* map, pdf_document* dst, pdf_obj* dest) {
  const int n = pdf_array_len(ctx, dest);
  pdf_obj* tail = pdf_new_array(ctx, dst, n > 0 ? n - 1 : 1);
  fz_try(ctx) {
    for (int i = 1; i < n; ++i) {
      pdf_array_push_drop(ctx, tail, pdf_graft_mapped_object(ctx, map, pdf_array_get(ctx, dest, i)));
    }
  }
  fz_catch(ctx) {
    pdf_drop_obj(ctx, tail);
    fz_rethrow(ctx);
  }
  return tail;
}

// Puts /Dest [page_ref tail...] on `annot` and attaches it to `page_ref`'s page.
void attach_goto(fz_context* ctx, pdf_document* dst, pdf_obj* page_ref, pdf_obj* target_ref,
                 pdf_obj* annot, pdf_obj* tail) {
  pdf_obj* dest = pdf_dict_put_array(ctx, annot, PDF_NAME(Dest), pdf_array_len(ctx, tail) + 1);
  pdf_array_push(ctx, dest, target_ref);
  for (int i = 0; i < pdf_array_len(ctx, tail); ++i) pdf_array_push(ctx, dest, pdf_array_get(ctx, tail, i));
  attach_annot(ctx, dst, page_ref, annot);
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

}  // namespace

void PageAppender::append(int index) {
  State& s = *state_;
  pdf_document* dst = s.dst;
  pdf_document* src = s.src;
  pdf_graft_map* map = s.map;

  // 1. The page itself, placed after the last page of the target.
  const PageIndex& pages = s.source_pages;
  if (index < 0 || index >= pages.size()) {
    throw Error(pages.fault().empty() ? "cannot find page " + std::to_string(index + 1) + " in page tree"
                                      : pages.fault());
  }
  pdf_obj* page_ref = nullptr;
  pdf_obj* src_page = pages.page(index);
  guard([&](fz_context* ctx) {
    pdf_obj* page = copy_page_dict(ctx, map, dst, src_page);
    fz_try(ctx) {
      page_ref = pdf_add_object(ctx, dst, page);
      append_to_page_tree(ctx, dst, page_ref);
    }
    fz_always(ctx) { pdf_drop_obj(ctx, page); }
    fz_catch(ctx) {
      pdf_drop_obj(ctx, page_ref);
      fz_rethrow(ctx);
    }
  });
  // The reference is dropped however this call ends, a failed annotation included.
  struct DropRef {
    pdf_obj* obj;
    ~DropRef() { pdf_drop_obj(context(), obj); }
  } drop_page_ref{page_ref};
  int page_num = 0;
  guard([&](fz_context* ctx) { page_num = pdf_to_num(ctx, page_ref); });
  s.merged[index] = page_num;

  // 2. Its annotations; links are re-created by their kind.
  int annot_count = 0;
  guard([&](fz_context* ctx) { annot_count = pdf_array_len(ctx, pdf_dict_get(ctx, src_page, PDF_NAME(Annots))); });
  for (int i = 0; i < annot_count; ++i) {
    pdf_obj* annot = nullptr;
    bool is_link = false;
    bool skip = false;
    guard([&](fz_context* ctx) {
      annot = pdf_array_get(ctx, pdf_dict_get(ctx, src_page, PDF_NAME(Annots)), i);
      pdf_obj* subtype = pdf_dict_get(ctx, annot, PDF_NAME(Subtype));
      is_link = pdf_name_eq(ctx, subtype, PDF_NAME(Link));
      skip = !pdf_is_dict(ctx, annot) || pdf_name_eq(ctx, subtype, PDF_NAME(Popup));
    });
    if (skip) continue;
    if (!is_link) {
      guard([&](fz_context* ctx) {
        pdf_obj* copy = copy_annot(ctx, map, annot, nullptr, nullptr);
        fz_try(ctx) { attach_annot(ctx, dst, page_ref, copy); }
        fz_always(ctx) { pdf_drop_obj(ctx, copy); }
        fz_catch(ctx) { fz_rethrow(ctx); }
      });
      continue;
    }
    LinkKind kind = LinkKind::Drop;
    pdf_obj* dest = nullptr;
    guard([&](fz_context* ctx) { kind = classify_link(ctx, src, annot, &dest); });
    if (kind == LinkKind::Drop) continue;
    if (kind == LinkKind::KeepAsIs) {
      guard([&](fz_context* ctx) {
        pdf_obj* copy = copy_annot(ctx, map, annot, nullptr, nullptr);
        fz_try(ctx) { attach_annot(ctx, dst, page_ref, copy); }
        fz_always(ctx) { pdf_drop_obj(ctx, copy); }
        fz_catch(ctx) { fz_rethrow(ctx); }
      });
      continue;
    }
    pdf_obj* first = nullptr;
    guard([&](fz_context* ctx) { first = pdf_array_get(ctx, dest, 0); });
    const int target = s.page_index_of(first);
    if (target < 0) continue;
    pdf_obj* copy = nullptr;
    pdf_obj* tail = nullptr;
    guard([&](fz_context* ctx) {
      fz_var(copy);
      fz_try(ctx) {
        copy = copy_annot(ctx, map, annot, PDF_NAME(A), PDF_NAME(Dest));
        tail = dest_tail(ctx, map, dst, dest);
      }
      fz_catch(ctx) {
        pdf_drop_obj(ctx, copy);
        fz_rethrow(ctx);
      }
    });
    if (target == index) {
      guard([&](fz_context* ctx) {
        fz_try(ctx) { attach_goto(ctx, dst, page_ref, page_ref, copy, tail); }
        fz_always(ctx) {
          pdf_drop_obj(ctx, copy);
          pdf_drop_obj(ctx, tail);
        }
        fz_catch(ctx) { fz_rethrow(ctx); }
      });
    } else {
      s.pending.push_back(PendingLink{target, page_num, copy, tail});
    }
  }
}

void PageAppender::finish() {
  State& s = *state_;
  pdf_document* dst = s.dst;
  std::vector<PendingLink> pending;
  pending.swap(s.pending);
  bool failed = false;
  std::string message;
  for (PendingLink& link : pending) {
    auto it = s.merged.find(link.target_source_page);
    if (it != s.merged.end() && !failed) {
      const int holder = link.new_page_num;
      const int target = it->second;
      pdf_obj* annot = link.annot;
      pdf_obj* tail = link.dest_tail;
      try {
        guard([&](fz_context* ctx) {
          pdf_obj* holder_ref = pdf_new_indirect(ctx, dst, holder, 0);
          pdf_obj* target_ref = nullptr;
          fz_var(target_ref);
          fz_try(ctx) {
            target_ref = pdf_new_indirect(ctx, dst, target, 0);
            attach_goto(ctx, dst, holder_ref, target_ref, annot, tail);
          }
          fz_always(ctx) {
            pdf_drop_obj(ctx, holder_ref);
            pdf_drop_obj(ctx, target_ref);
          }
          fz_catch(ctx) { fz_rethrow(ctx); }
        });
      } catch (const Error& e) {
        failed = true;
        message = e.what();
      }
    }
    pdf_drop_obj(context(), link.annot);
    pdf_drop_obj(context(), link.dest_tail);
  }
  if (failed) throw Error(message);
}

}  // namespace pdf
