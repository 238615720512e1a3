#include "outline/m09get_whr.hpp"

#include "pdf/outline_objects.hpp"
#include "platform/console.hpp"

namespace m09get_whr {

outline::PageInfo get_pdf_page_xyr(const pdf::Document& pdf_document) {
  platform::print_line(
      "\u3000ページ番号をキーとして(幅, 高さ, 回転角度) のタプルを値とする辞書として取得しています。");
  outline::PageInfo page_info;
  const int count = pdf_document.page_count();
  for (int page_num = 0; page_num < count; ++page_num) {
    const pdf::Rect rect = pdf_document.page_rect(page_num);
    const int rotation = pdf_document.page_rotation(page_num);
    // The sides as the file writes them, not as the engine's single precision holds them.
    const double width = pdf::outline_objects::as_written(rect.width());
    const double height = pdf::outline_objects::as_written(rect.height());
    const double width_mm = width / 72 * 25.4;
    const double height_mm = height / 72 * 25.4;
    page_info.emplace_hint(page_info.end(), page_num + 1, outline::PageInfo::mapped_type{width_mm, height_mm, rotation});
  }
  return page_info;
}

}  // namespace m09get_whr
