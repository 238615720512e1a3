#pragma once
// The displayed size of every page in millimetres, with its rotation.
#include "outline/types.hpp"
#include "pdf/document.hpp"

namespace m09get_whr {

// Page number (1-based) -> (displayed width ÷ 72 × 25.4, displayed height ÷ 72 ×
// 25.4, rotation) for every page. Prints its console line first. Throws pdf::Error
// for a page that cannot be loaded.
outline::PageInfo get_pdf_page_xyr(const pdf::Document& pdf_document);

}  // namespace m09get_whr
