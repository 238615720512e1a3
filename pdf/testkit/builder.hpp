#pragma once
// Builds small real PDFs for tests, fuzz seeds and the benchmark: pages of given
// sizes and rotations sharing one font resource, link annotations of every kind,
// and an outline. Throws pdf::Error with the engine's message.
#include <string>
#include <vector>

#include "pdf/document.hpp"

namespace pdf::build {

struct Page {
  double width = 595.28;   // points
  double height = 841.89;  // points
  int rotation = 0;
  std::string label;  // ASCII text drawn on the page
};

struct Link {
  enum class Kind { Page, Uri, File, Launch, Named };
  int page = 0;                 // 0-based page that holds the link
  Rect rect{72, 72, 216, 108};  // in PDF page space
  Kind kind = Kind::Page;
  int target_page = 0;            // Page: 0-based target; File: 0-based page of the other file
  double x = 0, y = 0, zoom = 0;  // Page: the /XYZ point and zoom
  std::string target;             // Uri: the address; File and Launch: the file; Named: the action
};

struct OutlineItem {
  int level = 1;
  std::string title;
  int page = 1;  // 1-based target page; -1 for none (then `uri`, if set, is the target)
  std::string uri;
};

// A sticky-note annotation.
struct Note {
  int page = 0;
  std::string text;
};

// An annotation written as PDF object text, for shapes the other kinds do not make
// (actions of every sort, entries that point elsewhere in the file). In the text,
// "{page N}" stands for a reference to 0-based page N and "{catalog}" for one to the
// catalog.
struct RawAnnotation {
  int page = 0;
  std::string text;
};

struct Layout {
  std::vector<Page> pages;
  // When above 0: a grey image of about this many bytes of noise (as incompressible
  // as a scan), stored once and drawn on every page, as a scanned letterhead is.
  std::size_t shared_image_bytes = 0;
  // Lines of text drawn on each page below its label, for pages of a real weight.
  int text_lines = 0;
  std::vector<Link> links;
  std::vector<Note> notes;
  std::vector<RawAnnotation> raw_annotations;
  std::vector<OutlineItem> outline;  // levels must form a valid tree (first item level 1)
};

// `count` A4 portrait pages labelled "Page 1" ... "Page count".
Layout pages(int count, double width = 595.28, double height = 841.89, int rotation = 0);

// The document described by `layout`, in memory.
Document make(const Layout& layout);

// The document described by `layout`, saved at `path`.
void write(const std::string& path, const Layout& layout);

}  // namespace pdf::build
