#pragma once
// The sorting tags at the front of bookmark titles turned into their final form.
#include "pdf/document.hpp"

namespace m12last_bookmarks_rename {

// `output_pdf` with every outline title that begins with "ｶ鑑_" beginning with "打_"
// instead, and every other title longer than four characters that begins with "ﾃ",
// two digits and "_" without those four characters. Replaces the outline once.
// Throws what toc::get_toc and toc::set_toc throw.
pdf::Document last_bookmarks_rename(pdf::Document output_pdf);

}  // namespace m12last_bookmarks_rename
