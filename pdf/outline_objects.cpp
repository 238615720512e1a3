/*
 * Reads and edits outline objects by number, and measures pages for outline targets. Each engine
 * call runs inside guard, and number 0 stands for "no object" throughout. Walking an outline uses
 * only /First and /Next references, so a damaged item cuts its branch short instead of failing the
 * walk. A new object is first allocated, then stored from text, and becomes the outline once the
 * catalog points at it.
 */
#include "pdf/outline_objects.hpp"

#include <charconv>
#include <cmath>
#include <cstring>
#include <unordered_set>
#include <utility>

#include "pdf/context.hpp"
#include "pdf/page_walk.hpp"

namespace pdf::outline_objects {

using detail::guard;

namespace {

// Looks at the entry without resolving it, so a missing or direct value gives 0, which is never
// the number of a usable object.
int reference_number(fz_context* ctx, pdf_obj* dict, pdf_obj* key) {
  pdf_obj* value = pdf_dict_get(ctx, dict, key);
  return pdf_is_indirect(ctx, value) ? pdf_to_num(ctx, value) : 0;
}

// The /First and /Next of item `num`; false when the object cannot be loaded, is no
// dictionary or has a /Type of another kind, and then it is no outline object.
bool first_and_next(pdf_document* doc, int num, int& first, int& next) {
  bool ok = false;
  first = next = 0;
  guard([&](fz_context* ctx) {
    // Numbers come from the file and may lie outside the cross-reference table; object 0 is the
    // head of the free list.
    if (num <= 0 || num >= pdf_xref_len(ctx, doc)) return;
    pdf_obj* obj = nullptr;
    fz_try(ctx) {
      obj = pdf_load_object(ctx, doc, num);
      pdf_obj* type = pdf_dict_get(ctx, obj, PDF_NAME(Type));
      // A broken outline may point into other objects (pages, the catalog); those
      // are never taken for outline items.
      const bool foreign = pdf_is_name(ctx, type) && !pdf_name_eq(ctx, type, PDF_NAME(Outlines));
      if (pdf_is_dict(ctx, obj) && !foreign) {
        first = reference_number(ctx, obj, PDF_NAME(First));
        next = reference_number(ctx, obj, PDF_NAME(Next));
        ok = true;
      }
    }
    fz_always(ctx) { pdf_drop_obj(ctx, obj); }
    // A load failure is swallowed here, so callers see false and skip the item; first and next
    // count only when the result is true.
    fz_catch(ctx) { ok = false; }
  });
  return ok;
}

}  // namespace

int outline_root(const Document& doc) {
  pdf_document* pdoc = detail::raw(doc);
  int num = 0;
  guard([&](fz_context* ctx) {
    pdf_obj* catalog = pdf_dict_get(ctx, pdf_trailer(ctx, pdoc), PDF_NAME(Root));
    num = reference_number(ctx, catalog, PDF_NAME(Outlines));
  });
  return num;
}

std::vector<int> outline_numbers(const Document& doc, int root) {
  pdf_document* pdoc = detail::raw(doc);
  std::vector<int> numbers;
  std::unordered_set<int> seen;
  int first = 0, next = 0;
  if (root <= 0 || !first_and_next(pdoc, root, first, next)) return numbers;
  numbers.push_back(root);
  seen.insert(root);
  std::vector<int> pending;
  if (first != 0) pending.push_back(first);
  while (!pending.empty()) {
    const int num = pending.back();
    pending.pop_back();
    // Marked before loading, so a loop ends here and an unreadable number is not tried twice.
    if (!seen.insert(num).second) continue;
    if (!first_and_next(pdoc, num, first, next)) continue;
    numbers.push_back(num);
    // Pushing next below first makes the walk depth-first: root 5 with first child 6, whose child
    // is 7 and sibling 8, gives 5, 6, 7, 8.
    if (next != 0) pending.push_back(next);
    if (first != 0) pending.push_back(first);
  }
  return numbers;
}

int allocate(Document& doc) {
  pdf_document* pdoc = detail::raw(doc);
  int num = 0;
  guard([&](fz_context* ctx) { num = pdf_create_object(ctx, pdoc); });
  return num;
}

void store(Document& doc, int num, const std::string& text) {
  pdf_document* pdoc = detail::raw(doc);
  const unsigned char* data = reinterpret_cast<const unsigned char*>(text.data());
  const size_t size = text.size();
  guard([&](fz_context* ctx) {
    fz_stream* stream = nullptr;
    pdf_obj* obj = nullptr;
    pdf_lexbuf lexbuf;
    pdf_lexbuf_init(ctx, &lexbuf, PDF_LEXBUF_SMALL);
    fz_var(stream);
    fz_var(obj);
    fz_try(ctx) {
      stream = fz_open_memory(ctx, data, size);
      obj = pdf_parse_stm_obj(ctx, pdoc, stream, &lexbuf);
      // Reached only after the whole text has parsed, so a syntax error leaves the old object in
      // place.
      pdf_update_object(ctx, pdoc, num, obj);
    }
    // The document holds its own reference to the stored object, so the local one is dropped on
    // success as well as on failure.
    fz_always(ctx) {
      pdf_drop_obj(ctx, obj);
      fz_drop_stream(ctx, stream);
      pdf_lexbuf_fin(ctx, &lexbuf);
    }
    fz_catch(ctx) { fz_rethrow(ctx); }
  });
}

void remove(Document& doc, int num) {
  pdf_document* pdoc = detail::raw(doc);
  guard([&](fz_context* ctx) { pdf_delete_object(ctx, pdoc, num); });
}

void set_outline_root(Document& doc, int num) {
  pdf_document* pdoc = detail::raw(doc);
  guard([&](fz_context* ctx) {
    pdf_obj* catalog = pdf_dict_get(ctx, pdf_trailer(ctx, pdoc), PDF_NAME(Root));
    if (num > 0) {
      // The dictionary takes over the new reference, so nothing is left to drop here.
      pdf_dict_put_drop(ctx, catalog, PDF_NAME(Outlines), pdf_new_indirect(ctx, pdoc, num, 0));
    } else {
      pdf_dict_del(ctx, catalog, PDF_NAME(Outlines));
    }
  });
}

std::vector<PageTarget> page_targets(const Document& doc) {
  const int count = doc.page_count();
  std::vector<int> objects(static_cast<std::size_t>(count), 0);
  std::vector<float> heights(static_cast<std::size_t>(count), 0.0f);
  int* object_at = objects.data();
  float* height_at = heights.data();
  detail::for_each_page(doc, count, [&](fz_context* c, int i, pdf_obj* page) {
    // The page may arrive as a reference or as an already resolved dictionary; the latter is
    // traced to the number of the object that contains it.
    object_at[i] = pdf_is_indirect(c, page) ? pdf_to_num(c, page) : pdf_obj_parent_num(c, page);
    fz_rect media = pdf_to_rect(c, pdf_dict_get_inheritable(c, page, PDF_NAME(MediaBox)));
    // A missing or empty media box falls back to US Letter, 612 by 792 points.
    if (fz_is_empty_rect(media)) media = fz_make_rect(0, 0, 612, 792);
    const fz_rect crop = pdf_to_rect(c, pdf_dict_get_inheritable(c, page, PDF_NAME(CropBox)));
    // With media 0 0 612 792 and crop 0 100 700 700, the result is 0 100 612 700, a height of 600.
    if (!fz_is_empty_rect(crop)) media = fz_intersect_rect(media, crop);
    height_at[i] = media.y1 - media.y0;
  });
  std::vector<PageTarget> targets(static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < targets.size(); ++i) {
    targets[i] = PageTarget{objects[i], as_written(heights[i])};
  }
  return targets;
}

// Widening 841.89 from single precision directly would give 841.8900146484375; printing the
// shortest single-precision decimal and parsing that as a double gives 841.89. Values not finite
// in single precision come back unchanged.
double as_written(double engine_value) {
  const float single = static_cast<float>(engine_value);
  if (!std::isfinite(single)) return engine_value;
  char buffer[64];
  const auto printed = std::to_chars(buffer, buffer + sizeof buffer, single);
  double value = engine_value;
  // to_chars writes no terminating zero, so the end pointer it returned bounds the parse.
  std::from_chars(buffer, printed.ptr, value);
  return value;
}

}  // namespace pdf::outline_objects
