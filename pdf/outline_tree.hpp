#pragma once
// The engine's view of a document's outline tree, for the outline layer: every item
// with what the engine knows of it, and the engine's link resolution.
#include <string>
#include <vector>

#include "pdf/document.hpp"

namespace pdf {

struct OutlineNode {
  int depth = 1;           // 1 for a top-level item
  bool has_title = false;  // false when the item carries no title at all
  std::string title;       // as the engine decodes the PDF text string (UTF-8)
  bool has_uri = false;    // false when the item has no target
  std::string uri;         // the engine's link text of the target
  bool external = false;   // the target is another file or a web address
  int page = -1;           // 0-based target page when the engine knows it, else -1
};

// Outlines nested deeper than this are refused. A reader that recurses once per
// level (the engine's own loader, most viewers) stays far inside a 1 MB stack at this
// depth; ten thousand levels already exhaust one.
inline constexpr int kMaxOutlineDepth = 1000;

// The items of `doc`'s outline, parents before children, siblings in order. Empty
// when there is no outline. Throws pdf::Error("outline nested deeper than N levels")
// when it is deeper than `max_depth` (measured before anything is loaded), pdf::Error
// with the engine's message when it cannot be loaded, and "document closed" for a
// closed handle.
std::vector<OutlineNode> load_outline(const Document& doc, int max_depth = kMaxOutlineDepth);

// The 0-based page that the engine's link resolution gives for the internal target
// `uri` (-1 when it names no page). Throws pdf::Error.
int resolve_link_page(const Document& doc, const std::string& uri);

}  // namespace pdf
