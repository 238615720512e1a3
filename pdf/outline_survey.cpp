#include "pdf/outline_survey.hpp"

#include <cstddef>

namespace pdf::detail {

namespace {

template <class T>
T* grown(fz_context* ctx, T* array, int& capacity) {
  capacity = capacity != 0 ? capacity * 2 : 64;
  return static_cast<T*>(fz_realloc(ctx, array, sizeof(T) * static_cast<std::size_t>(capacity)));
}

void visit(fz_context* ctx, OutlineSurvey* survey, bool& yielding, pdf_obj* item, int level) {
  if (!yielding) return;
  if (survey->count == survey->capacity) survey->visits = grown(ctx, survey->visits, survey->capacity);
  survey->visits[survey->count++] = OutlineVisit{item, level};
  // The loader cannot climb back out of an entry that is no dictionary.
  if (!pdf_is_dict(ctx, item)) yielding = false;
}

// An open ancestor's next sibling, and the parent of its chain.
struct Ancestor {
  pdf_obj* next;
  pdf_obj* container;
  pdf_obj* last;  // the container's /Last as the chain began
  pdf_obj* prev;  // the ancestor itself, the previous item of its chain
};

// The loader's mending of one item of a chain below `container`: its /Parent, its
// /Prev, and the container's /Last when it ends the chain.
void mend_item(fz_context* ctx, pdf_obj* item, pdf_obj* container, pdf_obj* prev, pdf_obj* last, pdf_obj* next) {
  if (pdf_objcmp(ctx, pdf_dict_get(ctx, item, PDF_NAME(Parent)), container) != 0) {
    pdf_dict_put(ctx, item, PDF_NAME(Parent), container);
  }
  if (pdf_objcmp(ctx, pdf_dict_get(ctx, item, PDF_NAME(Prev)), prev) != 0) {
    if (prev != nullptr) {
      pdf_dict_put(ctx, item, PDF_NAME(Prev), prev);
    } else {
      pdf_dict_del(ctx, item, PDF_NAME(Prev));
    }
  }
  if (next == nullptr && pdf_objcmp(ctx, last, item) != 0) pdf_dict_put(ctx, container, PDF_NAME(Last), item);
}

}  // namespace

void survey_outline(fz_context* ctx, pdf_document* doc, int limit, bool mend, OutlineSurvey* survey) {
  pdf_obj* root = pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Root));
  pdf_obj* container = pdf_dict_get(ctx, root, PDF_NAME(Outlines));  // the parent of the chain walked
  pdf_obj* item = pdf_dict_get(ctx, container, PDF_NAME(First));
  if (item == nullptr) return;
  pdf_mark_bits* marks = pdf_new_mark_bits(ctx, doc);
  pdf_obj* last = pdf_dict_get(ctx, container, PDF_NAME(Last));
  pdf_obj* prev = nullptr;     // the item before in the chain walked
  Ancestor* resume = nullptr;  // every open ancestor, with its next sibling
  int open = 0, capacity = 0, level = 1;
  bool yielding = true;
  fz_var(resume);
  fz_try(ctx) {
    if (!pdf_is_dict(ctx, item)) visit(ctx, survey, yielding, item, level);
    for (;;) {
      while (item != nullptr && pdf_is_dict(ctx, item) && survey->deepest <= limit) {
        if (pdf_mark_bits_set(ctx, marks, item)) {
          survey->repeated = true;
          break;
        }
        visit(ctx, survey, yielding, item, level);
        survey->deepest = fz_maxi(survey->deepest, level);
        pdf_obj* next = pdf_dict_get(ctx, item, PDF_NAME(Next));
        if (!pdf_is_indirect(ctx, item)) {
          survey->direct = true;
        } else if (mend) {
          mend_item(ctx, item, container, prev, last, next);
        }
        pdf_obj* first = pdf_dict_get(ctx, item, PDF_NAME(First));
        if (first != nullptr && !pdf_is_dict(ctx, first)) {
          visit(ctx, survey, yielding, first, level + 1);
          survey->deepest = fz_maxi(survey->deepest, level + 1);
        } else if (first != nullptr) {
          if (open == capacity) resume = grown(ctx, resume, capacity);
          resume[open++] = Ancestor{next, container, last, item};
          container = item;
          last = pdf_dict_get(ctx, container, PDF_NAME(Last));
          prev = nullptr;
          item = first;
          ++level;
          continue;
        }
        if (next != nullptr && !pdf_is_dict(ctx, next)) visit(ctx, survey, yielding, next, level);
        prev = item;
        item = next;
      }
      if (survey->repeated || open == 0 || survey->deepest > limit) break;
      --open;
      item = resume[open].next;
      container = resume[open].container;
      last = resume[open].last;
      prev = resume[open].prev;
      --level;
      if (item != nullptr && !pdf_is_dict(ctx, item)) visit(ctx, survey, yielding, item, level);
    }
  }
  fz_always(ctx) {
    fz_free(ctx, resume);
    pdf_drop_mark_bits(ctx, marks);
  }
  fz_catch(ctx) { fz_rethrow(ctx); }
}

OutlineSurvey::~OutlineSurvey() { fz_free(context(), visits); }

}  // namespace pdf::detail
