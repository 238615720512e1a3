#pragma once
// The outline as a flat list, and the two operations every outline stage goes
// through: get_toc reads the whole outline of an open document, set_toc replaces it
// whole in one operation.
#include <array>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "pdf/document.hpp"
#include "pdf/outline_tree.hpp"

namespace toc {

// The destination record of a final outline entry, fields in this order.
struct Destination {
  enum class Kind { None, GoTo };
  Kind kind = Kind::GoTo;
  int page = 0;                                 // informative; the entry's page decides
  std::optional<std::pair<double, double>> to;  // (x, y) in top-left-origin page space
  double zoom = 0;
  std::optional<std::array<double, 3>> color;  // RGB, 0 to 1
  bool bold = false;
  bool italic = false;

  bool operator==(const Destination&) const = default;
};

// [level, title, page] with an optional fourth value: a number (the top offset) or
// a destination record.
struct TocEntry {
  int level = 1;
  std::string title;
  int page = -1;  // 1-based; -1 for no target inside the document
  std::variant<std::monostate, double, Destination> extra;

  bool operator==(const TocEntry&) const = default;
};

using Toc = std::vector<TocEntry>;

// The document's outline as a flat list of [level, title, page] entries. An item
// without a title reads " ", an external or missing target page -1, an internal
// target the engine gave no page for is resolved. Empty when there is no outline.
// Throws pdf::Error("document closed"), pdf::Error("cannot initialize - document
// still encrypted"), pdf::Error("outline nested deeper than N levels") for an
// outline deeper than `max_depth`, and the engine's errors while loading it.
Toc get_toc(const pdf::Document& doc, int max_depth = pdf::kMaxOutlineDepth);

// Replaces the whole outline of `doc` by `toc`; an empty list removes it. Items with
// children are written closed when their level is above `collapse` (0: all open).
// Returns the number of entries written. Throws std::invalid_argument with the
// message of the first failing check, leaving the document unchanged, and pdf::Error
// for engine failures.
int set_toc(pdf::Document& doc, const Toc& toc, int collapse = 1);

// The checks set_toc makes on a list for a document of `page_count` pages, in its
// order and with its messages (std::invalid_argument). An empty list passes.
void check_toc(const Toc& toc, int page_count);

// The checks of check_toc that concern the last entry of `toc`, for a list whose
// earlier entries already passed check_toc: together they equal check_toc.
void check_last_entry(const Toc& toc, int page_count);

// `text` as a PDF string token: "()" when empty; "<feff...>" (UTF-16BE hex) when a
// character is above U+00FF or one that PDF text strings would read differently
// (U+0080 to U+00A0, U+00AD); else a literal string with escapes.
std::string get_pdf_str(const std::string& text);

// The /A entry of an outline item going to the page object `page_xref`:
// "/A<</S/GoTo/D[r 0 R/XYZ left top zoom]>>", with `dest->to` already in PDF page
// space; empty when there is no destination or its kind is None.
std::string getDestStr(int page_xref, const std::optional<Destination>& dest);

// `value` rounded to six significant digits in plain decimal, with no exponent and
// no trailing zeros or point (72, 0.7, 841.89, -0.000000000000113687). A value that
// is no finite number is written 0.
std::string format_number(double value);

}  // namespace toc
