#include "pdf/annot_carry.hpp"

namespace pdf::detail {

namespace {

// Deeper /Next nesting or longer chains than these are cut: no reader runs them and
// a hostile file could make them endless.
constexpr int kMaxChainDepth = 16;
constexpr int kMaxChainActions = 64;

// Marks of CarryContext::reach.
enum : unsigned char { kUnknown = 0, kClean = 1, kStructure = 2, kOnWalk = 3 };

bool is_structure(fz_context* ctx, const CarryContext& c, int num, pdf_obj* obj) {
  if (num == c.catalog || c.pages->index_of(num) >= 0) return true;
  pdf_obj* type = pdf_dict_get(ctx, obj, PDF_NAME(Type));
  return pdf_name_eq(ctx, type, PDF_NAME(Page)) || pdf_name_eq(ctx, type, PDF_NAME(Pages)) ||
         pdf_name_eq(ctx, type, PDF_NAME(Catalog));
}

// Grows an array of the engine's allocator to hold one more item. Raises.
template <class T>
void reserve_one(fz_context* ctx, T** items, int count, int* capacity) {
  if (count < *capacity) return;
  *capacity = *capacity > 0 ? *capacity * 2 : 32;
  *items = static_cast<T*>(fz_realloc(ctx, *items, static_cast<size_t>(*capacity) * sizeof(T)));
}

// True when `start` leads, through any chain of references, to a page, a page-tree
// node or the catalog of the source: copying it would copy those along. What a walk
// found clean is remembered, so every object is searched through once in all.
bool reaches_structure(fz_context* ctx, const CarryContext& c, pdf_obj* start) {
  pdf_obj** stack = nullptr;
  int* walked = nullptr;
  int depth = 0, stack_capacity = 0, walked_count = 0, walked_capacity = 0;
  bool found = false;
  fz_var(stack);
  fz_var(walked);
  fz_var(depth);
  fz_var(stack_capacity);
  fz_var(walked_count);
  fz_var(walked_capacity);
  fz_var(found);
  fz_try(ctx) {
    reserve_one(ctx, &stack, depth, &stack_capacity);
    stack[depth++] = start;
    while (depth > 0 && !found) {
      pdf_obj* obj = stack[--depth];
      if (pdf_is_indirect(ctx, obj)) {
        const int num = pdf_to_num(ctx, obj);
        if (num <= 0 || num >= c.reach_len || c.reach[num] == kClean || c.reach[num] == kOnWalk) continue;
        obj = pdf_resolve_indirect(ctx, obj);
        if (c.reach[num] == kStructure || is_structure(ctx, c, num, obj)) {
          c.reach[num] = kStructure;
          found = true;
          break;
        }
        reserve_one(ctx, &walked, walked_count, &walked_capacity);
        walked[walked_count++] = num;
        c.reach[num] = kOnWalk;
      }
      const bool array = pdf_is_array(ctx, obj);
      const int n = array ? pdf_array_len(ctx, obj) : pdf_dict_len(ctx, obj);
      for (int i = 0; i < n; ++i) {
        reserve_one(ctx, &stack, depth, &stack_capacity);
        stack[depth++] = array ? pdf_array_get(ctx, obj, i) : pdf_dict_get_val(ctx, obj, i);
      }
    }
  }
  fz_always(ctx) {
    // A walk that found structure says nothing of the objects it passed on the way.
    for (int i = 0; i < walked_count; ++i) c.reach[walked[i]] = found ? kUnknown : kClean;
    fz_free(ctx, walked);
    fz_free(ctx, stack);
  }
  fz_catch(ctx) { fz_rethrow(ctx); }
  return found;
}

// A copy of the dictionary `dict` in the target without the keys `skip` and
// without any entry that reaches the source's structure. Returns a new reference.
pdf_obj* copy_without(fz_context* ctx, const CarryContext& c, pdf_obj* dict, pdf_obj* const* skip, int skip_count) {
  pdf_obj* shallow = pdf_copy_dict(ctx, pdf_resolve_indirect(ctx, dict));
  pdf_obj* copy = nullptr;
  fz_try(ctx) {
    for (int i = 0; i < skip_count; ++i) pdf_dict_del(ctx, shallow, skip[i]);
    for (int i = pdf_dict_len(ctx, shallow) - 1; i >= 0; --i) {
      if (reaches_structure(ctx, c, pdf_dict_get_val(ctx, shallow, i))) {
        pdf_dict_del(ctx, shallow, pdf_dict_get_key(ctx, shallow, i));
      }
    }
    copy = pdf_graft_mapped_object(ctx, c.map, shallow);
  }
  fz_always(ctx) { pdf_drop_obj(ctx, shallow); }
  fz_catch(ctx) { fz_rethrow(ctx); }
  return copy;
}

// The explicit destination array that `target` (a /Dest, or a go-to's /D) names,
// named destinations looked up; borrowed, null when there is none.
pdf_obj* explicit_dest(fz_context* ctx, const CarryContext& c, pdf_obj* target) {
  if (pdf_is_name(ctx, target) || pdf_is_string(ctx, target)) target = pdf_lookup_dest(ctx, c.src, target);
  if (pdf_is_dict(ctx, target)) target = pdf_dict_get(ctx, target, PDF_NAME(D));
  return pdf_is_array(ctx, target) && pdf_array_len(ctx, target) >= 1 ? target : nullptr;
}

enum class Goto { Kept, Pending, Dropped };

// Whether a go-to to `dest` (explicit, or null) stays; `page` receives its source page.
Goto goto_fate(fz_context* ctx, const CarryContext& c, pdf_obj* dest, int* page) {
  *page = -1;
  if (dest == nullptr) return Goto::Dropped;
  pdf_obj* first = pdf_array_get(ctx, dest, 0);
  if (pdf_is_int(ctx, first)) {
    const int index = pdf_to_int(ctx, first);
    if (index >= 0 && index < c.pages->size()) *page = index;
  } else if (pdf_is_indirect(ctx, first)) {
    *page = c.pages->index_of(pdf_to_num(ctx, first));
  }
  if (*page < 0) return Goto::Dropped;
  if (c.merged[*page] != 0) return Goto::Kept;
  return c.last_call ? Goto::Dropped : Goto::Pending;
}

// `dest` pointing at the merged copy of `page`, its point and zoom kept; entries
// that reach the source's structure become null. Returns a new reference.
pdf_obj* retargeted(fz_context* ctx, const CarryContext& c, pdf_obj* dest, int page) {
  const int n = pdf_array_len(ctx, dest);
  pdf_obj* copy = pdf_new_array(ctx, c.dst, n);
  fz_try(ctx) {
    pdf_array_push_drop(ctx, copy, pdf_new_indirect(ctx, c.dst, c.merged[page], 0));
    for (int i = 1; i < n; ++i) {
      pdf_obj* item = pdf_array_get(ctx, dest, i);
      if (reaches_structure(ctx, c, item))
        pdf_array_push(ctx, copy, PDF_NULL);
      else
        pdf_array_push_drop(ctx, copy, pdf_graft_mapped_object(ctx, c.map, item));
    }
  }
  fz_catch(ctx) {
    pdf_drop_obj(ctx, copy);
    fz_rethrow(ctx);
  }
  return copy;
}

bool is_kept_elsewhere(fz_context* ctx, pdf_obj* kind) {
  return pdf_name_eq(ctx, kind, PDF_NAME(URI)) || pdf_name_eq(ctx, kind, PDF_NAME(GoToR)) ||
         pdf_name_eq(ctx, kind, PDF_NAME(Launch));
}

// The copy of the single action `action` (its /Next left out), or null when the
// merge does not keep it. Sets *pending for a go-to whose page is not merged yet.
pdf_obj* copy_action(fz_context* ctx, const CarryContext& c, pdf_obj* action, bool* pending) {
  pdf_obj* kind = pdf_dict_get(ctx, action, PDF_NAME(S));
  if (is_kept_elsewhere(ctx, kind)) {
    static pdf_obj* const skip[] = {PDF_NAME(Next)};
    return copy_without(ctx, c, action, skip, 1);
  }
  if (!pdf_name_eq(ctx, kind, PDF_NAME(GoTo))) return nullptr;
  pdf_obj* dest = explicit_dest(ctx, c, pdf_dict_get(ctx, action, PDF_NAME(D)));
  int page = -1;
  const Goto fate = goto_fate(ctx, c, dest, &page);
  if (fate == Goto::Pending) *pending = true;
  if (fate != Goto::Kept) return nullptr;
  pdf_obj* copy = pdf_new_dict(ctx, c.dst, 2);
  fz_try(ctx) {
    pdf_dict_put(ctx, copy, PDF_NAME(S), PDF_NAME(GoTo));
    pdf_dict_put_drop(ctx, copy, PDF_NAME(D), retargeted(ctx, c, dest, page));
  }
  fz_catch(ctx) {
    pdf_drop_obj(ctx, copy);
    fz_rethrow(ctx);
  }
  return copy;
}

struct Chain {
  pdf_obj* kept;  // target array of the kept copies, in the order they run
  int visited;
  bool pending;
};

// Adds the kept copies of `action` and of everything its /Next runs after it.
void collect_chain(fz_context* ctx, const CarryContext& c, pdf_obj* entry, int depth, Chain* chain) {
  pdf_obj* action = pdf_resolve_indirect(ctx, entry);
  if (!pdf_is_dict(ctx, action) || depth > kMaxChainDepth || chain->visited >= kMaxChainActions) return;
  // A chain that comes back to an action it is running ends there.
  if (pdf_mark_obj(ctx, action)) return;
  ++chain->visited;
  fz_try(ctx) {
    pdf_obj* copy = copy_action(ctx, c, action, &chain->pending);
    if (copy != nullptr) pdf_array_push_drop(ctx, chain->kept, copy);
    pdf_obj* next = pdf_dict_get(ctx, action, PDF_NAME(Next));
    if (pdf_is_array(ctx, next)) {
      for (int i = 0; i < pdf_array_len(ctx, next); ++i)
        collect_chain(ctx, c, pdf_array_get(ctx, next, i), depth + 1, chain);
    } else {
      collect_chain(ctx, c, next, depth + 1, chain);
    }
  }
  fz_always(ctx) { pdf_unmark_obj(ctx, action); }
  fz_catch(ctx) { fz_rethrow(ctx); }
}

// The kept actions of the chain that starts at `action`, as one action whose /Next
// runs the others in their order; null when none is kept. Returns a new reference.
pdf_obj* carried_chain(fz_context* ctx, const CarryContext& c, pdf_obj* action, bool* pending) {
  if (action == nullptr) return nullptr;
  Chain chain{pdf_new_array(ctx, c.dst, 4), 0, false};
  pdf_obj* head = nullptr;
  fz_var(head);
  fz_try(ctx) {
    collect_chain(ctx, c, action, 0, &chain);
    const int n = pdf_array_len(ctx, chain.kept);
    if (n > 0) head = pdf_keep_obj(ctx, pdf_array_get(ctx, chain.kept, 0));
    if (n == 2) pdf_dict_put(ctx, head, PDF_NAME(Next), pdf_array_get(ctx, chain.kept, 1));
    if (n > 2) {
      pdf_obj* next = pdf_dict_put_array(ctx, head, PDF_NAME(Next), n - 1);
      for (int i = 1; i < n; ++i) pdf_array_push(ctx, next, pdf_array_get(ctx, chain.kept, i));
    }
  }
  fz_always(ctx) { pdf_drop_obj(ctx, chain.kept); }
  fz_catch(ctx) {
    pdf_drop_obj(ctx, head);
    fz_rethrow(ctx);
  }
  if (chain.pending) *pending = true;
  return head;
}

// The /AA dictionary `triggers` with each entry's chain carried; null when no entry
// keeps an action. Returns a new reference.
pdf_obj* carried_triggers(fz_context* ctx, const CarryContext& c, pdf_obj* triggers, bool* pending) {
  if (!pdf_is_dict(ctx, triggers)) return nullptr;
  pdf_obj* copy = pdf_new_dict(ctx, c.dst, pdf_dict_len(ctx, triggers));
  fz_try(ctx) {
    for (int i = 0; i < pdf_dict_len(ctx, triggers); ++i) {
      pdf_obj* chain = carried_chain(ctx, c, pdf_dict_get_val(ctx, triggers, i), pending);
      if (chain != nullptr) pdf_dict_put_drop(ctx, copy, pdf_dict_get_key(ctx, triggers, i), chain);
    }
  }
  fz_catch(ctx) {
    pdf_drop_obj(ctx, copy);
    fz_rethrow(ctx);
  }
  if (pdf_dict_len(ctx, copy) > 0) return copy;
  pdf_drop_obj(ctx, copy);
  return nullptr;
}

// Adds `annot` (a direct dictionary of the target) to the page `page_ref` as an
// indirect object whose /P is that page.
void attach(fz_context* ctx, pdf_document* dst, pdf_obj* page_ref, pdf_obj* annot) {
  pdf_dict_put(ctx, annot, PDF_NAME(P), page_ref);
  pdf_obj* page = pdf_resolve_indirect(ctx, page_ref);
  pdf_obj* annots = pdf_dict_get(ctx, page, PDF_NAME(Annots));
  if (!pdf_is_array(ctx, annots)) annots = pdf_dict_put_array(ctx, page, PDF_NAME(Annots), 4);
  pdf_array_push_drop(ctx, annots, pdf_add_object(ctx, dst, annot));
}

// Copies `annot` without its actions, the entries that tie it to other objects of
// the source, and /Dest, puts the carried `dest`, `action` and `triggers` (each
// may be null) on the copy and attaches it; the three are dropped here.
void attach_copy(fz_context* ctx, const CarryContext& c, pdf_obj* annot, pdf_obj* page_ref, pdf_obj* dest,
                 pdf_obj* action, pdf_obj* triggers) {
  static pdf_obj* const skip[] = {PDF_NAME(P), PDF_NAME(Popup), PDF_NAME(Parent), PDF_NAME(IRT),
                                  PDF_NAME(A), PDF_NAME(AA),    PDF_NAME(Dest)};
  pdf_obj* copy = nullptr;
  fz_var(copy);
  fz_try(ctx) {
    copy = copy_without(ctx, c, annot, skip, sizeof skip / sizeof skip[0]);
    if (dest != nullptr) pdf_dict_put(ctx, copy, PDF_NAME(Dest), dest);
    if (action != nullptr) pdf_dict_put(ctx, copy, PDF_NAME(A), action);
    if (triggers != nullptr) pdf_dict_put(ctx, copy, PDF_NAME(AA), triggers);
    attach(ctx, c.dst, page_ref, copy);
  }
  fz_always(ctx) {
    pdf_drop_obj(ctx, copy);
    pdf_drop_obj(ctx, dest);
    pdf_drop_obj(ctx, action);
    pdf_drop_obj(ctx, triggers);
  }
  fz_catch(ctx) { fz_rethrow(ctx); }
}

// Carries the actions of `annot` (`dest` already carried, or null) and attaches the
// copy, unless a go-to waits for its page. Drops `dest`.
Carried attach_with_actions(fz_context* ctx, const CarryContext& c, pdf_obj* annot, pdf_obj* page_ref, pdf_obj* dest,
                            pdf_obj* head) {
  bool pending = false;
  pdf_obj* action = nullptr;
  pdf_obj* triggers = nullptr;
  fz_var(action);
  fz_var(triggers);
  fz_try(ctx) {
    action = carried_chain(ctx, c, head, &pending);
    triggers = carried_triggers(ctx, c, pdf_dict_get(ctx, annot, PDF_NAME(AA)), &pending);
  }
  fz_catch(ctx) {
    pdf_drop_obj(ctx, dest);
    pdf_drop_obj(ctx, action);
    fz_rethrow(ctx);
  }
  if (pending) {
    pdf_drop_obj(ctx, dest);
    pdf_drop_obj(ctx, action);
    pdf_drop_obj(ctx, triggers);
    return Carried::Deferred;
  }
  attach_copy(ctx, c, annot, page_ref, dest, action, triggers);
  return Carried::Attached;
}

}  // namespace

Carried carry_annotation(fz_context* ctx, const CarryContext& c, pdf_obj* annot, pdf_obj* page_ref) {
  return attach_with_actions(ctx, c, annot, page_ref, nullptr, pdf_dict_get(ctx, annot, PDF_NAME(A)));
}

Carried carry_link(fz_context* ctx, const CarryContext& c, pdf_obj* annot, pdf_obj* page_ref) {
  // The link's own target decides whether the link stays: its /Dest, else the first
  // action of its /A.
  pdf_obj* target = pdf_dict_get(ctx, annot, PDF_NAME(Dest));
  if (target != nullptr) {
    pdf_obj* dest = explicit_dest(ctx, c, target);
    int page = -1;
    const Goto fate = goto_fate(ctx, c, dest, &page);
    if (fate != Goto::Kept) return fate == Goto::Pending ? Carried::Deferred : Carried::Dropped;
    return attach_with_actions(ctx, c, annot, page_ref, retargeted(ctx, c, dest, page), nullptr);
  }
  pdf_obj* head = pdf_dict_get(ctx, annot, PDF_NAME(A));
  pdf_obj* kind = pdf_dict_get(ctx, head, PDF_NAME(S));
  if (pdf_name_eq(ctx, kind, PDF_NAME(GoTo))) {
    int page = -1;
    const Goto fate = goto_fate(ctx, c, explicit_dest(ctx, c, pdf_dict_get(ctx, head, PDF_NAME(D))), &page);
    if (fate != Goto::Kept) return fate == Goto::Pending ? Carried::Deferred : Carried::Dropped;
  } else if (!is_kept_elsewhere(ctx, kind)) {
    return Carried::Dropped;
  }
  return attach_with_actions(ctx, c, annot, page_ref, nullptr, head);
}

}  // namespace pdf::detail
