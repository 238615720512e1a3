#pragma once
// An owning handle on one open PDF document of the engine (MuPDF). Move-only; the
// document is dropped when the handle is closed or destroyed. Every call on a closed
// handle throws pdf::Error("document closed").
#include <string>
#include <vector>

#include "pdf/errors.hpp"

struct pdf_document;

namespace pdf {

namespace detail {
struct DocumentAccess;
}

struct Rect {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  double width() const { return x1 - x0; }
  double height() const { return y1 - y0; }
};

// What page_rect and page_rotation give for one page.
struct PageShape {
  Rect rect;
  int rotation = 0;
};

class Document {
 public:
  // A new document without pages, in memory.
  static Document create();

  // Opens the PDF at `path`. Throws NotFoundError when nothing is there,
  // FileDataError when it is no regular file or the engine cannot read it, and
  // EmptyFileError when the file has zero length. A file that needs a password
  // opens (see needs_password); its pages cannot be copied.
  static Document open(const std::string& path);

  // Opens a PDF held in memory. Throws EmptyFileError for no bytes, FileDataError
  // when the engine cannot read them.
  static Document open_memory(const std::string& bytes);

  Document(Document&& other) noexcept;
  Document& operator=(Document&& other) noexcept;
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;
  ~Document();

  bool is_closed() const { return doc_ == nullptr; }

  // True when the document is encrypted and no password has opened it.
  bool needs_password() const;

  // True once the engine has rebuilt the cross-reference table of a damaged file,
  // at the open or later, when an object it reads turns out not to be where the
  // table says.
  bool was_repaired() const;

  int page_count() const;

  // The displayed rectangle of page `index` (0-based): its bounds with the page's
  // rotation applied. Throws pdf::Error for a page that cannot be loaded.
  Rect page_rect(int index) const;

  // The rotation of page `index`, normalised to 0, 90, 180 or 270.
  int page_rotation(int index) const;

  // page_rect and page_rotation of every page, in page order, in one walk of the
  // page tree (a lookup per page costs a walk of its own). Throws pdf::Error.
  std::vector<PageShape> page_shapes() const;

  // Writes the document to `path` with the engine's default options: to a new file
  // in the same folder, flushed to disk and renamed over `path` once complete, so a
  // failed save leaves an earlier file at `path` as it was. Throws
  // pdf::Error("cannot save with zero pages") for a document without pages,
  // pdf::Error when writing fails (the system's text) and
  // std::filesystem::filesystem_error when `path` is a folder or the file cannot be
  // made or put in place.
  void save(const std::string& path);

  // Writes the document into memory with default options; same refusal as save().
  std::string save_to_memory();

  // Drops the document; later calls throw "document closed". Closing twice is fine.
  void close();

 private:
  // The engine's document reaches the rest of this layer through pdf/context.hpp
  // alone, so that no stage can hold a MuPDF pointer.
  friend struct detail::DocumentAccess;
  // Throws pdf::Error("document closed") when closed.
  pdf_document* raw() const;

  explicit Document(pdf_document* doc) : doc_(doc) {}
  // The open document when it has pages; throws the zero-pages refusal otherwise.
  pdf_document* savable() const;
  pdf_document* doc_ = nullptr;
};

}  // namespace pdf
