#include "outline/m09get_whr.hpp"

#include "pdf/outline_objects.hpp"
#include "platform/console.hpp"

namespace m09get_whr {

outline::PageInfo get_pdf_page_xyr(const pdf::Document& pdf_document) {
  platform::print_line("\u3000ページ番号をキーとして(幅, 高さ, 回転角度) のタプルを値とする辞書として取得しています。");
  outline::PageInfo page_info;
  const std::vector<pdf::PageShape> shapes = pdf_document.page_shapes();
  for (std::size_t index = 0; index < shapes.size(); ++index) {
    const int page_num = static_cast<int>(index);
    const pdf::Rect rect = shapes[index].rect;
    const int rotation = shapes[index].rotation;
    // The sides as the file writes them, not as the engine's single precision holds them.
    const double width = pdf::outline_objects::as_written(rect.width());
    const double height = pdf::outline_objects::as_written(rect.height());
    const double width_mm = width / 72 * 25.4;
    const double height_mm = height / 72 * 25.4;
    page_info.emplace_hint(page_info.end(), page_num + 1, outline::PageSize{width_mm, height_mm, rotation});
  }
  return page_info;
}

}  // namespace m09get_whr
