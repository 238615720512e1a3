#pragma once
// The plain data that the outline stages hand to one another.
#include <array>
#include <map>
#include <string>
#include <utility>

#include "outline/toc.hpp"

namespace outline {

// (first page of the file in the merged document, 1-based; the file's title cell)
// -> the file's own outline as read.
using TocDict = std::map<std::pair<int, std::string>, toc::Toc>;

// One page as displayed: its sides in mm and its rotation (0, 90, 180 or 270).
struct PageSize {
  double width = 0;
  double height = 0;
  int rotation = 0;
  bool operator==(const PageSize&) const = default;
};

// Page number (1-based) -> the page's displayed size and rotation.
using PageInfo = std::map<int, PageSize>;

// Where a bookmark opens its page: x and y in points, top-left origin, and the zoom.
struct PoZ {
  double x = 0;
  double y = 0;
  double zoom = 0;
  bool operator==(const PoZ&) const = default;
};

// Page number (1-based) -> the page's point and zoom.
using PoZs = std::map<int, PoZ>;

// RGB, each component 0 to 1.
using Color = std::array<double, 3>;

// A bookmark's text style.
struct Bfont {
  Color color{0, 0, 0};
  bool bold = false;
  bool italic = false;
  bool operator==(const Bfont&) const = default;
};

// (title, page) -> the bookmark's style.
using Bfonts = std::map<std::pair<std::string, int>, Bfont>;

}  // namespace outline
