#include "pdf/testkit/probe.hpp"

#include <cstring>

#include "pdf/context.hpp"

namespace pdf {

using detail::guard;

namespace {

const char* name_or_empty(fz_context* ctx, pdf_obj* obj) { return pdf_is_name(ctx, obj) ? pdf_to_name(ctx, obj) : ""; }

}  // namespace

std::vector<LinkInfo> page_links(const Document& document, int index) {
  pdf_document* doc = detail::raw(document);
  int count = 0;
  guard([&](fz_context* ctx) {
    count = pdf_array_len(ctx, pdf_dict_get(ctx, pdf_lookup_page_obj(ctx, doc, index), PDF_NAME(Annots)));
  });
  std::vector<LinkInfo> links;
  for (int i = 0; i < count; ++i) {
    bool is_link = false;
    char kind[64] = "";
    char target[1024] = "";
    int page = -1;
    double x = 0, y = 0, zoom = 0;
    fz_rect rect{};
    guard([&](fz_context* ctx) {
      pdf_obj* annot = pdf_array_get(ctx, pdf_dict_get(ctx, pdf_lookup_page_obj(ctx, doc, index), PDF_NAME(Annots)), i);
      is_link = pdf_name_eq(ctx, pdf_dict_get(ctx, annot, PDF_NAME(Subtype)), PDF_NAME(Link));
      if (!is_link) return;
      rect = pdf_dict_get_rect(ctx, annot, PDF_NAME(Rect));
      pdf_obj* dest = pdf_dict_get(ctx, annot, PDF_NAME(Dest));
      pdf_obj* action = pdf_dict_get(ctx, annot, PDF_NAME(A));
      if (dest == nullptr && pdf_name_eq(ctx, pdf_dict_get(ctx, action, PDF_NAME(S)), PDF_NAME(GoTo))) {
        dest = pdf_dict_get(ctx, action, PDF_NAME(D));
      }
      if (dest != nullptr) {
        fz_strlcpy(kind, "page", sizeof kind);
        page = pdf_lookup_page_number(ctx, doc, pdf_array_get(ctx, dest, 0));
        if (pdf_name_eq(ctx, pdf_array_get(ctx, dest, 1), PDF_NAME(XYZ))) {
          x = pdf_to_real(ctx, pdf_array_get(ctx, dest, 2));
          y = pdf_to_real(ctx, pdf_array_get(ctx, dest, 3));
          zoom = pdf_to_real(ctx, pdf_array_get(ctx, dest, 4));
        }
        return;
      }
      pdf_obj* s = pdf_dict_get(ctx, action, PDF_NAME(S));
      if (pdf_name_eq(ctx, s, PDF_NAME(URI))) {
        fz_strlcpy(kind, "uri", sizeof kind);
        fz_strlcpy(target, pdf_to_str_buf(ctx, pdf_dict_get(ctx, action, PDF_NAME(URI))), sizeof target);
      } else if (pdf_name_eq(ctx, s, PDF_NAME(GoToR)) || pdf_name_eq(ctx, s, PDF_NAME(Launch))) {
        fz_strlcpy(kind, pdf_name_eq(ctx, s, PDF_NAME(GoToR)) ? "file" : "launch", sizeof kind);
        fz_strlcpy(target, pdf_to_str_buf(ctx, pdf_dict_get(ctx, action, PDF_NAME(F))), sizeof target);
      } else {
        fz_strlcpy(kind, name_or_empty(ctx, s), sizeof kind);
      }
    });
    if (!is_link) continue;
    links.push_back(LinkInfo{kind, page, x, y, zoom, target, Rect{rect.x0, rect.y0, rect.x1, rect.y1}});
  }
  return links;
}

std::vector<std::string> annotation_subtypes(const Document& document, int index) {
  pdf_document* doc = detail::raw(document);
  int count = 0;
  guard([&](fz_context* ctx) {
    count = pdf_array_len(ctx, pdf_dict_get(ctx, pdf_lookup_page_obj(ctx, doc, index), PDF_NAME(Annots)));
  });
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    char name[64] = "";
    guard([&](fz_context* ctx) {
      pdf_obj* annot = pdf_array_get(ctx, pdf_dict_get(ctx, pdf_lookup_page_obj(ctx, doc, index), PDF_NAME(Annots)), i);
      fz_strlcpy(name, name_or_empty(ctx, pdf_dict_get(ctx, annot, PDF_NAME(Subtype))), sizeof name);
    });
    names.emplace_back(name);
  }
  return names;
}

std::string annotation_text(const Document& document, int index, int annot) {
  pdf_document* doc = detail::raw(document);
  char* text = nullptr;
  size_t length = 0;
  guard([&](fz_context* ctx) {
    pdf_obj* obj = pdf_array_get(ctx, pdf_dict_get(ctx, pdf_lookup_page_obj(ctx, doc, index), PDF_NAME(Annots)), annot);
    text = pdf_sprint_obj(ctx, nullptr, 0, &length, pdf_resolve_indirect(ctx, obj), 1, 1);
  });
  std::string out(text, length);
  fz_free(detail::context(), text);
  return out;
}

int objects_of_type(const Document& document, const std::string& type) {
  pdf_document* doc = detail::raw(document);
  const char* name = type.c_str();
  int count = 0;
  guard([&](fz_context* ctx) {
    for (int num = 1; num < pdf_xref_len(ctx, doc); ++num) {
      pdf_obj* obj = pdf_load_object(ctx, doc, num);
      pdf_obj* kind = pdf_dict_get(ctx, obj, PDF_NAME(Type));
      if (pdf_is_name(ctx, kind) && std::strcmp(pdf_to_name(ctx, kind), name) == 0) ++count;
      pdf_drop_obj(ctx, obj);
    }
  });
  return count;
}

const void* engine_document(const Document& doc) { return detail::raw(doc); }

int xref_length(const Document& document) {
  pdf_document* doc = detail::raw(document);
  int length = 0;
  guard([&](fz_context* ctx) { length = pdf_xref_len(ctx, doc); });
  return length;
}

}  // namespace pdf
