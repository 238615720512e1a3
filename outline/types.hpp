#pragma once
// The plain data that the outline stages hand to one another.
#include <array>
#include <map>
#include <string>
#include <tuple>
#include <utility>

#include "outline/toc.hpp"

namespace outline {

// (first page of the file in the merged document, 1-based; the file's title cell)
// -> the file's own outline as read.
using TocDict = std::map<std::pair<int, std::string>, toc::Toc>;

// Page number (1-based) -> (displayed width in mm, displayed height in mm, rotation).
using PageInfo = std::map<int, std::tuple<double, double, int>>;

// Page number (1-based) -> (x, y, zoom), x and y in points, top-left origin.
using PoZs = std::map<int, std::tuple<double, double, double>>;

using Color = std::array<double, 3>;

// A bookmark's text style: (colour, bold, italic).
using Bfont = std::tuple<Color, bool, bool>;

// (title, page) -> the bookmark's style.
using Bfonts = std::map<std::pair<std::string, int>, Bfont>;

}  // namespace outline
