/*
 * Builds a PDF from a Layout, in memory through make or on disk through write. C++ work that
 * allocates (page text, image noise, outline scratch) is done before guard is entered, since the
 * engine raises by longjmp, which skips C++ destructors. Inside one guard call the shared
 * resources come first, then the pages, then links, notes and outline, which look pages up by
 * index and so need the page tree complete. Raw annotations follow in guard calls of their own,
 * because their text may name object numbers that exist only once the pages do.
 */
#include "pdf/testkit/builder.hpp"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "pdf/context.hpp"
#include "pdf/outline_objects.hpp"

namespace pdf::build {

using detail::guard;

namespace {

// The content stream of one page: its label, then `text_lines` lines of text, then
// the shared image when there is one.
std::string page_content(const Page& page, int text_lines, bool image) {
  char head[512];
  // The label's baseline is 100 units below the top edge: a height of 792 puts it at 692.
  std::snprintf(head, sizeof head, "BT /F1 24 Tf 72 %g Td (%s) Tj ET\n", page.height - 100, page.label.c_str());
  std::string content = head;
  if (text_lines > 0) {
    content += "BT /F1 9 Tf 11 TL 72 " + std::to_string(static_cast<int>(page.height) - 130) + " Td\n";
    for (int line = 0; line < text_lines; ++line) {
      // The ' operator moves down by the leading (11 TL) before it shows its string, so with a
      // height of 792 the block starts at 662 and the first line lands at 651.
      content +=
          "(" + std::to_string(line + 1) + ": " + page.label + " the quick brown fox jumps over the lazy dog) '\n";
    }
    content += "ET\n";
  }
  // An image fills the unit square, so the matrix gives it 200 by 150 units at (300, 60); q and Q
  // confine that scaling. The name Im1 must match the key that add_shared_image puts in the
  // resources.
  if (image) content += "q 200 0 0 150 300 60 cm /Im1 Do Q\n";
  return content;
}

// Puts `page` after the last page, in the root's own /Kids: every page of a built
// document sits in one flat array, and the engine's general insert would walk that
// array for every page added.
void append_to_root(fz_context* ctx, pdf_document* doc, pdf_obj* page) {
  pdf_obj* root = pdf_dict_getp(ctx, pdf_trailer(ctx, doc), "Root/Pages");
  // pdf_add_page makes a page object without placing it in the tree, so both directions are linked
  // here: /Parent upward, /Kids downward.
  pdf_dict_put(ctx, page, PDF_NAME(Parent), root);
  pdf_array_push(ctx, pdf_dict_get(ctx, root, PDF_NAME(Kids)), page);
  // /Count must grow together with /Kids, because the engine's page lookups rely on it.
  pdf_dict_put_int(ctx, root, PDF_NAME(Count), pdf_dict_get_int(ctx, root, PDF_NAME(Count)) + 1);
}

// Returns a reference that the caller must drop. The content is copied into the buffer, so `text`
// need only outlive the call.
pdf_obj* add_page(fz_context* ctx, pdf_document* doc, pdf_obj* resources, const Page& page, const std::string* text) {
  const std::string& content = *text;
  fz_buffer* buffer =
      fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(content.data()), content.size());
  pdf_obj* page_obj = nullptr;
  fz_try(ctx) {
    page_obj =
        pdf_add_page(ctx, doc, fz_make_rect(0, 0, static_cast<float>(page.width), static_cast<float>(page.height)),
                     page.rotation, resources, buffer);
    append_to_root(ctx, doc, page_obj);
  }
  fz_always(ctx) { fz_drop_buffer(ctx, buffer); }
  fz_catch(ctx) {
    pdf_drop_obj(ctx, page_obj);
    fz_rethrow(ctx);
  }
  return page_obj;
}

// Adds `annot` to the end of `page`'s /Annots as an object of its own. Raises.
void attach(fz_context* ctx, pdf_document* doc, pdf_obj* page, pdf_obj* annot) {
  pdf_obj* annots = pdf_dict_get(ctx, page, PDF_NAME(Annots));
  if (!pdf_is_array(ctx, annots)) annots = pdf_dict_put_array(ctx, page, PDF_NAME(Annots), 2);
  // pdf_add_object returns a new indirect reference, which the array takes over; the caller still
  // owns its own reference to `annot`.
  pdf_array_push_drop(ctx, annots, pdf_add_object(ctx, doc, annot));
}

// Page indices are 0-based here, both for the page that carries the link and for its target.
// `page` is borrowed from the document, while `annot` is owned and dropped on success and failure
// alike.
void add_link(fz_context* ctx, pdf_document* doc, const Link& link) {
  pdf_obj* page = pdf_lookup_page_obj(ctx, doc, link.page);
  pdf_obj* annot = pdf_new_dict(ctx, doc, 6);
  fz_try(ctx) {
    pdf_dict_put(ctx, annot, PDF_NAME(Type), PDF_NAME(Annot));
    pdf_dict_put(ctx, annot, PDF_NAME(Subtype), PDF_NAME(Link));
    pdf_dict_put_rect(ctx, annot, PDF_NAME(Rect),
                      fz_make_rect(static_cast<float>(link.rect.x0), static_cast<float>(link.rect.y0),
                                   static_cast<float>(link.rect.x1), static_cast<float>(link.rect.y1)));
    pdf_obj* border = pdf_dict_put_array(ctx, annot, PDF_NAME(Border), 3);
    for (int i = 0; i < 3; ++i) pdf_array_push_int(ctx, border, 0);
    pdf_dict_put(ctx, annot, PDF_NAME(P), page);
    switch (link.kind) {
      case Link::Kind::Page: {
        pdf_obj* dest = pdf_dict_put_array(ctx, annot, PDF_NAME(Dest), 5);
        pdf_array_push(ctx, dest, pdf_lookup_page_obj(ctx, doc, link.target_page));
        pdf_array_push(ctx, dest, PDF_NAME(XYZ));
        pdf_array_push_real(ctx, dest, link.x);
        pdf_array_push_real(ctx, dest, link.y);
        pdf_array_push_real(ctx, dest, link.zoom);
        break;
      }
      case Link::Kind::Uri: {
        pdf_obj* action = pdf_dict_put_dict(ctx, annot, PDF_NAME(A), 2);
        pdf_dict_put(ctx, action, PDF_NAME(S), PDF_NAME(URI));
        pdf_dict_put_string(ctx, action, PDF_NAME(URI), link.target.c_str(), link.target.size());
        break;
      }
      case Link::Kind::File: {
        pdf_obj* action = pdf_dict_put_dict(ctx, annot, PDF_NAME(A), 3);
        pdf_dict_put(ctx, action, PDF_NAME(S), PDF_NAME(GoToR));
        pdf_dict_put_string(ctx, action, PDF_NAME(F), link.target.c_str(), link.target.size());
        pdf_obj* dest = pdf_dict_put_array(ctx, action, PDF_NAME(D), 2);
        // The target lies in another file, so the destination names its page by 0-based number;
        // there is no page object of this document to point at.
        pdf_array_push_int(ctx, dest, link.target_page);
        pdf_array_push(ctx, dest, PDF_NAME(Fit));
        break;
      }
      case Link::Kind::Launch: {
        pdf_obj* action = pdf_dict_put_dict(ctx, annot, PDF_NAME(A), 2);
        pdf_dict_put(ctx, action, PDF_NAME(S), PDF_NAME(Launch));
        pdf_dict_put_string(ctx, action, PDF_NAME(F), link.target.c_str(), link.target.size());
        break;
      }
      case Link::Kind::Named: {
        pdf_obj* action = pdf_dict_put_dict(ctx, annot, PDF_NAME(A), 2);
        pdf_dict_put(ctx, action, PDF_NAME(S), PDF_NAME(Named));
        pdf_dict_put_name(ctx, action, PDF_NAME(N), link.target.c_str());
        break;
      }
    }
    // Attaching comes last, so an error while the dictionary is being filled leaves the page
    // without a half-built annotation.
    attach(ctx, doc, page, annot);
  }
  fz_always(ctx) { pdf_drop_obj(ctx, annot); }
  fz_catch(ctx) { fz_rethrow(ctx); }
}

void add_note(fz_context* ctx, pdf_document* doc, const Note& note) {
  pdf_obj* page = pdf_lookup_page_obj(ctx, doc, note.page);
  pdf_obj* annot = pdf_new_dict(ctx, doc, 5);
  fz_try(ctx) {
    pdf_dict_put(ctx, annot, PDF_NAME(Type), PDF_NAME(Annot));
    pdf_dict_put(ctx, annot, PDF_NAME(Subtype), PDF_NAME(Text));
    pdf_dict_put_rect(ctx, annot, PDF_NAME(Rect), fz_make_rect(300, 300, 320, 320));
    // The text string call encodes the UTF-8 note as a PDF text string, unlike
    // pdf_dict_put_string, which stores the bytes as given.
    pdf_dict_put_text_string(ctx, annot, PDF_NAME(Contents), note.text.c_str());
    pdf_dict_put(ctx, annot, PDF_NAME(P), page);
    attach(ctx, doc, page, annot);
  }
  fz_always(ctx) { pdf_drop_obj(ctx, annot); }
  fz_catch(ctx) { fz_rethrow(ctx); }
}

// Writes `items` as a plain outline tree: each item's /Parent, /First, /Last, /Prev,
// /Next and a positive /Count of its direct children.
struct OutlineScratch {
  // Slot 0 stands for the outline root and slots 1 to n for the items, so item i of the loop is
  // items[i - 1].
  std::vector<pdf_obj*> refs;
  // In last_child, -1 means no child yet. parent_of_level holds the latest item at each level,
  // with 0, the root, for levels not used so far.
  std::vector<int> last_child, children, parent_of_level;
  explicit OutlineScratch(std::size_t n)
      : refs(n + 1, nullptr), last_child(n + 1, -1), children(n + 1, 0), parent_of_level(n + 2, 0) {}
};

// Links the tree in one pass. With levels 1, 2, 1, item 1 goes under the root, item 2 finds item 1
// in parent_of_level[1], and item 3 goes under the root again, where last_child[0] is 1, so items
// 1 and 3 become siblings. `scratch` must be sized for `items` and made outside guard.
void add_outline(fz_context* ctx, pdf_document* doc, const std::vector<OutlineItem>& items, OutlineScratch& scratch) {
  const int limit = static_cast<int>(items.size());
  pdf_obj** refs = scratch.refs.data();
  int* last_child = scratch.last_child.data();
  int* children = scratch.children.data();
  int* parent_of_level = scratch.parent_of_level.data();
  pdf_obj* root = pdf_add_new_dict(ctx, doc, 4);
  refs[0] = root;
  pdf_dict_put(ctx, root, PDF_NAME(Type), PDF_NAME(Outlines));
  pdf_dict_put(ctx, pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Root)), PDF_NAME(Outlines), root);
  parent_of_level[0] = 0;
  for (int i = 1; i <= limit; ++i) {
    const OutlineItem& item = items[static_cast<std::size_t>(i - 1)];
    // Clamping keeps the indices into parent_of_level in range: among three items, level 9 becomes
    // 3 and level 0 becomes 1.
    const int level = item.level < 1 ? 1 : (item.level > limit ? limit : item.level);
    pdf_obj* obj = pdf_add_new_dict(ctx, doc, 6);
    refs[i] = obj;
    const int parent = parent_of_level[level - 1];
    parent_of_level[level] = i;
    pdf_dict_put_text_string(ctx, obj, PDF_NAME(Title), item.title.c_str());
    pdf_dict_put(ctx, obj, PDF_NAME(Parent), refs[parent]);
    // Outline pages are 1-based, unlike those of links, and anything below 1 means no page. A page
    // takes precedence over a URI; with neither, the item is a bare title.
    if (item.page >= 1) {
      pdf_obj* dest = pdf_dict_put_array(ctx, obj, PDF_NAME(Dest), 5);
      pdf_array_push(ctx, dest, pdf_lookup_page_obj(ctx, doc, item.page - 1));
      pdf_array_push(ctx, dest, PDF_NAME(XYZ));
      // Null for left, top and zoom tells a viewer to keep its current values.
      pdf_array_push(ctx, dest, PDF_NULL);
      pdf_array_push(ctx, dest, PDF_NULL);
      pdf_array_push(ctx, dest, PDF_NULL);
    } else if (!item.uri.empty()) {
      pdf_obj* action = pdf_dict_put_dict(ctx, obj, PDF_NAME(A), 2);
      pdf_dict_put(ctx, action, PDF_NAME(S), PDF_NAME(URI));
      pdf_dict_put_string(ctx, action, PDF_NAME(URI), item.uri.c_str(), item.uri.size());
    }
    if (last_child[parent] < 0) {
      pdf_dict_put(ctx, refs[parent], PDF_NAME(First), obj);
    } else {
      pdf_dict_put(ctx, refs[last_child[parent]], PDF_NAME(Next), obj);
      pdf_dict_put(ctx, obj, PDF_NAME(Prev), refs[last_child[parent]]);
    }
    // Overwritten for each child, so it ends up naming the final one.
    pdf_dict_put(ctx, refs[parent], PDF_NAME(Last), obj);
    last_child[parent] = i;
    ++children[parent];
  }
  // Counts are known only after the last item. Items without children get no /Count. The
  // dictionaries hold references of their own, so those kept in refs can be dropped here.
  for (int i = 0; i <= limit; ++i) {
    if (children[i] > 0) pdf_dict_put_int(ctx, refs[i], PDF_NAME(Count), children[i]);
    pdf_drop_obj(ctx, refs[i]);
  }
}

}  // namespace

Layout pages(int count, double width, double height, int rotation) {
  Layout layout;
  for (int i = 0; i < count; ++i) {
    layout.pages.push_back(Page{width, height, rotation, "Page " + std::to_string(i + 1)});
  }
  return layout;
}

namespace {

// A side of a square grey image of about `bytes` bytes, and the noise it holds.
int image_side(std::size_t bytes) {
  // Finds the largest side whose square fits: 10 bytes give 3, 10000 give 100. The result is at
  // least 1, even for 0 bytes.
  int side = 1;
  while (static_cast<std::size_t>(side + 1) * static_cast<std::size_t>(side + 1) <= bytes) ++side;
  return side;
}

std::string image_noise(int side) {
  std::string data(static_cast<std::size_t>(side) * static_cast<std::size_t>(side), '\0');
  // A fixed start makes the noise identical on each run. It must not be zero, since the shifts and
  // xors would then yield zeros forever. Noise hardly compresses, so the image keeps its size in a
  // compressed file.
  std::uint32_t state = 2463534242u;
  for (char& c : data) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    c = static_cast<char>(state & 0xff);
  }
  return data;
}

void add_shared_image(fz_context* ctx, pdf_document* doc, pdf_obj* resources, int side, const std::string* data) {
  fz_buffer* buffer =
      fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(data->data()), data->size());
  pdf_obj* dict = nullptr;
  pdf_obj* image = nullptr;
  // Both pointers are assigned inside fz_try and read in fz_always; fz_var keeps their values
  // intact across the longjmp.
  fz_var(dict);
  fz_var(image);
  fz_try(ctx) {
    dict = pdf_new_dict(ctx, doc, 6);
    pdf_dict_put(ctx, dict, PDF_NAME(Type), PDF_NAME(XObject));
    pdf_dict_put(ctx, dict, PDF_NAME(Subtype), PDF_NAME(Image));
    pdf_dict_put_int(ctx, dict, PDF_NAME(Width), side);
    pdf_dict_put_int(ctx, dict, PDF_NAME(Height), side);
    pdf_dict_put(ctx, dict, PDF_NAME(ColorSpace), PDF_NAME(DeviceGray));
    pdf_dict_put_int(ctx, dict, PDF_NAME(BitsPerComponent), 8);
    // The final 0 says that the buffer holds raw samples: one byte per pixel, side * side in all,
    // as the dictionary declares.
    image = pdf_add_stream(ctx, doc, buffer, dict, 0);
    pdf_obj* xobjects = pdf_dict_put_dict(ctx, resources, PDF_NAME(XObject), 1);
    pdf_dict_puts(ctx, xobjects, "Im1", image);
  }
  fz_always(ctx) {
    pdf_drop_obj(ctx, image);
    pdf_drop_obj(ctx, dict);
    fz_drop_buffer(ctx, buffer);
  }
  fz_catch(ctx) { fz_rethrow(ctx); }
}

}  // namespace

namespace {

// `text` with its "{page N}" and "{catalog}" references written out for `doc`.
std::string with_references(const Document& doc, const std::string& text) {
  // For example, if page 2 is object 9, "[{page 2} /Fit]" becomes "[9 0 R /Fit]". Page numbers are
  // 0-based.
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t open = text.find('{', at);
    const std::size_t close = open == std::string::npos ? open : text.find('}', open);
    // Covers both a missing opening brace and an unclosed one; the rest is copied unchanged.
    if (close == std::string::npos) {
      out += text.substr(at);
      break;
    }
    out += text.substr(at, open - at);
    const std::string name = text.substr(open + 1, close - open - 1);
    int num = 0;
    pdf_document* pdoc = detail::raw(doc);
    const bool catalog = name == "catalog";
    // std::stoi throws when no number follows, so it runs before guard. Without a space, find
    // gives npos, npos + 1 wraps to 0 and the whole name is parsed: "{4}" means page 4.
    const int page = catalog ? 0 : std::stoi(name.substr(name.find(' ') + 1));
    guard([&](fz_context* ctx) {
      num = catalog ? pdf_to_num(ctx, pdf_dict_get(ctx, pdf_trailer(ctx, pdoc), PDF_NAME(Root)))
                    : pdf_to_num(ctx, pdf_lookup_page_obj(ctx, pdoc, page));
    });
    out += std::to_string(num) + " 0 R";
    at = close + 1;
  }
  return out;
}

void add_raw_annotation(Document& doc, const RawAnnotation& annotation) {
  const int num = outline_objects::allocate(doc);
  outline_objects::store(doc, num, with_references(doc, annotation.text));
  pdf_document* pdoc = detail::raw(doc);
  const int page = annotation.page;
  guard([&](fz_context* ctx) {
    pdf_obj* page_obj = pdf_lookup_page_obj(ctx, pdoc, page);
    pdf_obj* annots = pdf_dict_get(ctx, page_obj, PDF_NAME(Annots));
    if (!pdf_is_array(ctx, annots)) annots = pdf_dict_put_array(ctx, page_obj, PDF_NAME(Annots), 2);
    // The page refers to the annotation by number, so it stays the separate object stored above.
    pdf_array_push_drop(ctx, annots, pdf_new_indirect(ctx, pdoc, num, 0));
  });
}

}  // namespace

Document make(const Layout& layout) {
  Document document = Document::create();
  pdf_document* doc = detail::raw(document);
  const Layout* s = &layout;
  OutlineScratch scratch(layout.outline.size());
  const bool has_image = layout.shared_image_bytes > 0;
  const int side = has_image ? image_side(layout.shared_image_bytes) : 0;
  const std::string noise = has_image ? image_noise(side) : std::string();
  const std::string* noise_ptr = &noise;
  std::vector<std::string> contents;
  for (const Page& page : layout.pages) contents.push_back(page_content(page, layout.text_lines, has_image));
  // Taken only once the vector is full, as a later push_back could move the strings.
  const std::string* content = contents.data();
  guard([&](fz_context* ctx) {
    pdf_obj* resources = pdf_add_new_dict(ctx, doc, 1);
    pdf_obj* font = nullptr;
    fz_var(font);
    fz_try(ctx) {
      font = pdf_add_new_dict(ctx, doc, 4);
      pdf_dict_put(ctx, font, PDF_NAME(Type), PDF_NAME(Font));
      pdf_dict_put(ctx, font, PDF_NAME(Subtype), PDF_NAME(Type1));
      pdf_dict_put_name(ctx, font, PDF_NAME(BaseFont), "Helvetica");
      pdf_obj* fonts = pdf_dict_put_dict(ctx, resources, PDF_NAME(Font), 1);
      pdf_dict_puts(ctx, fonts, "F1", font);
      if (has_image) add_shared_image(ctx, doc, resources, side, noise_ptr);
      for (std::size_t i = 0; i < s->pages.size(); ++i) {
        // The page tree already refers to the page, so the returned reference can go at once.
        pdf_drop_obj(ctx, add_page(ctx, doc, resources, s->pages[i], content + i));
      }
      for (const Link& link : s->links) add_link(ctx, doc, link);
      for (const Note& note : s->notes) add_note(ctx, doc, note);
      if (!s->outline.empty()) add_outline(ctx, doc, s->outline, scratch);
    }
    fz_always(ctx) {
      pdf_drop_obj(ctx, font);
      pdf_drop_obj(ctx, resources);
    }
    fz_catch(ctx) { fz_rethrow(ctx); }
  });
  for (const RawAnnotation& annotation : layout.raw_annotations) add_raw_annotation(document, annotation);
  return document;
}

// The path is first used by the save, so an error while building leaves an existing file
// untouched.
void write(const std::string& path, const Layout& layout) {
  Document document = make(layout);
  pdf_document* doc = detail::raw(document);
  const char* filename = path.c_str();
  guard([&](fz_context* ctx) { pdf_save_document(ctx, doc, filename, &pdf_default_write_options); });
}

}  // namespace pdf::build
