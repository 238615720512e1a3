#pragma once
// The text style of every bookmark: file bookmarks coloured, all else black.
#include "outline/toc.hpp"
#include "outline/types.hpp"
#include "pdf/document.hpp"

namespace m13get_fonts {

// (title, page) of every outline entry -> (colour, false, false): (0.7, 0, 0) for a
// title that begins with "打_" and contains ".pdf", (0, 0, 0.7) for any other title
// containing ".pdf", else (0, 0, 0). Prints its console line first. When `toc` is
// given, the outline as read is left there, so that the final pass reads it once.
// Throws what toc::get_toc throws.
outline::Bfonts get_fonts(const pdf::Document& pdf_document, toc::Toc* toc = nullptr);

}  // namespace m13get_fonts
