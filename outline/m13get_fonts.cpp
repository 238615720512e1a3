#include "outline/m13get_fonts.hpp"

#include <string>
#include <utility>

#include "outline/toc.hpp"
#include "platform/console.hpp"

namespace m13get_fonts {

outline::Bfonts get_fonts(const pdf::Document& pdf_document, toc::Toc* toc) {
  platform::print_line("\u3000しおり名とページ番号をキーとしたスタイル情報を辞書形式で作成しています。");
  outline::Bfonts style_dict;
  toc::Toc read = toc::get_toc(pdf_document);
  for (const toc::TocEntry& entry : read) {
    const bool stamped = entry.title.rfind("打_", 0) == 0;
    const bool names_pdf = entry.title.find(".pdf") != std::string::npos;
    outline::Color color{0, 0, 0};
    if (stamped && names_pdf) {
      color = {0.7, 0, 0};
    } else if (!stamped && names_pdf) {
      color = {0, 0, 0.7};
    }
    style_dict[{entry.title, entry.page}] = outline::Bfont{color, false, false};
  }
  if (toc != nullptr) *toc = std::move(read);
  return style_dict;
}

}  // namespace m13get_fonts
