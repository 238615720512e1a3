#include "outline/m08get_Po_Zs.hpp"

#include <algorithm>
#include <stdexcept>

#include "outline/m09get_whr.hpp"
#include "platform/console.hpp"

namespace m08get_Po_Zs {

namespace m09 = m09get_whr;

outline::PoZs points_from_page_info(const outline::PageInfo& whr, double xra, double yra) {
  outline::PoZs points;
  for (const auto& [page, size] : whr) {
    const auto& [width, height, rotation] = size;
    const double z = std::min(330 / width * xra, 210 / height * yra);
    const double width_pt = width / 25.4 * 72;
    const double height_pt = height / 25.4 * 72;
    double x = 0.0, y = 0.0;
    if (rotation == 0) {
      x = 0.0;
      y = 0.0;
    } else if (rotation == 90) {
      x = 0.0;
      y = height_pt;
    } else if (rotation == 180) {
      x = width_pt;
      y = height_pt;
    } else if (rotation == 270) {
      x = height_pt;
      y = 0.0;
    } else {
      throw std::invalid_argument("Invalid rotation value. Expected 0, 90, 180, or 270.");
    }
    points.emplace_hint(points.end(), page, outline::PoZ{x, y, z});
  }
  return points;
}

outline::PoZs get_Po_Zs(const pdf::Document& pdf_document, double xra, double yra) {
  platform::print_line(
      "\u3000ページ番号をキーとしてズームする座標X,yとズーム倍率) のタプルを値とする辞書として取得しています。");
  const outline::PageInfo whr = m09::get_pdf_page_xyr(pdf_document);
  return points_from_page_info(whr, xra, yra);
}

}  // namespace m08get_Po_Zs
