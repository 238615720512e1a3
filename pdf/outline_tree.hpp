#pragma once
// A document's outline tree as the engine's loader yields it, read by a walk of our
// own that keeps no recursion and resolves every target through one page index.
#include <string>
#include <vector>

#include "pdf/document.hpp"

namespace pdf {

struct OutlineNode {
  enum class Target { None, Internal, External };
  int depth = 1;                 // 1 for a top-level item
  std::string title;             // as the engine decodes the PDF text string (UTF-8); empty when none
  Target target = Target::None;  // External: another file or a web address
  int page = -1;                 // Internal: the 0-based page the engine's link resolution gives, -1 for none

  bool operator==(const OutlineNode&) const = default;
};

// Outlines nested deeper than this are refused. A reader that recurses once per
// level (the engine's own loader, most viewers) stays far inside a 1 MB stack at this
// depth; ten thousand levels already exhaust one.
inline constexpr int kMaxOutlineDepth = 1000;

// The items of `doc`'s outline in display order, exactly as the engine's loader gives
// them (an item that loops back, a /First or /Next naming no item, missing titles,
// every kind of destination and action), in time linear in items and pages. Empty
// when there is no outline. Throws pdf::Error("outline nested deeper than N levels")
// when it is deeper than `max_depth`, and pdf::Error with the engine's message and
// code wherever the loader fails ("Cycle detected in outlines", a target page that
// cannot be found); "document closed" for a closed handle.
std::vector<OutlineNode> load_outline(const Document& doc, int max_depth = kMaxOutlineDepth);

// Whether the engine's own loader can read `doc`'s outline at all: it recurses once
// per level, so the outline must be no deeper than kMaxOutlineDepth, and it mends the
// pointers of an item held inside another object by putting that object into the
// item, which recurses without end; so no item may be held so. Throws pdf::Error.
bool engine_can_load_outline(const Document& doc);

// The same items through the engine's own loader: only to check load_outline against
// it. Throws pdf::Error("outline out of the engine's reach") where
// engine_can_load_outline is false, and the engine's errors.
std::vector<OutlineNode> load_outline_by_engine(const Document& doc);

}  // namespace pdf
