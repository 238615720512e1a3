#include "outline/m10set_newtoc.hpp"

#include "outline/m07make_toc.hpp"
#include "outline/m08get_Po_Zs.hpp"
#include "outline/m13get_fonts.hpp"
#include "outline/toc.hpp"

namespace m10set_newtoc {

namespace m07 = m07make_toc;
namespace m08 = m08get_Po_Zs;
namespace m13 = m13get_fonts;

pdf::Document set_newtoc(pdf::Document pdf_document, double xratio, double yratio) {
  // The styles and the new outline come from one read: nothing changes the outline
  // in between.
  toc::Toc toc;
  const outline::Bfonts Bfonts = m13::get_fonts(pdf_document, &toc);
  const outline::PoZs Po_Zs = m08::get_Po_Zs(pdf_document, xratio, yratio);
  const toc::Toc entries = m07::make_newtoc(toc, Po_Zs, Bfonts);
  toc::set_toc(pdf_document, entries);
  return pdf_document;
}

}  // namespace m10set_newtoc
