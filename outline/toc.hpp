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

namespace toc {

// The destination record of a final outline entry, fields in this order.
struct Destination {
  enum class Kind { None, GoTo };
  Kind kind = Kind::GoTo;
  int page = 0;                                     // informative; the entry's page decides
  std::optional<std::pair<double, double>> to;      // (x, y) in top-left-origin page space
  double zoom = 0;
  std::optional<std::array<double, 3>> color;       // RGB, 0 to 1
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

}  // namespace toc
// (The declarations of get_toc, set_toc, get_pdf_str and getDestStr follow in this
// header once the outline layer is built.)
