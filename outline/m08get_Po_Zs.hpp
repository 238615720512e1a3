#pragma once
// The point and zoom at which a bookmark opens each page.
#include "outline/types.hpp"
#include "pdf/document.hpp"

namespace m08get_Po_Zs {

// Page number -> (x, y, z) for the pages of `whr`: z the smaller of 330 ÷ width × xra
// and 210 ÷ height × yra, the point by the rotation (0: origin, 90: (0, height),
// 180: (width, height), 270: (height, 0), sizes back in points). Throws
// std::invalid_argument("Invalid rotation value. Expected 0, 90, 180, or 270.") for
// any other rotation.
outline::PoZs points_from_page_info(const outline::PageInfo& whr, double xra, double yra);

// points_from_page_info of m09get_whr::get_pdf_page_xyr(pdf_document). Prints its
// console line before that of the measurement. Throws as both do.
outline::PoZs get_Po_Zs(const pdf::Document& pdf_document, double xra, double yra);

}  // namespace m08get_Po_Zs
