#pragma once
// The final outline pass: every bookmark gets its page's point and zoom and its style.
#include "pdf/document.hpp"

namespace m10set_newtoc {

// `pdf_document` with its outline replaced once by the final entries (styles of
// m13get_fonts, points and zooms of m08get_Po_Zs with `xratio` and `yratio`).
// Prints the lines of those steps and of m07make_toc in that order. Throws what they
// and toc::set_toc throw.
pdf::Document set_newtoc(pdf::Document pdf_document, double xratio, double yratio);

}  // namespace m10set_newtoc
