/*
 * Joins each bookmark with the target point of its page and the style of its title and page.
 * make_newtoc does the lookups and make_newentry builds the entry, so the result has one entry per
 * input, in the same order.
 */
#include "outline/m07make_toc.hpp"

#include "platform/console.hpp"

namespace m07make_toc {

toc::TocEntry make_newentry(const toc::TocEntry& entry, const std::optional<outline::PoZ>& Po_Z,
                            const outline::Bfont& Bfont) {
  toc::Destination record;
  record.page = entry.page;
  if (Po_Z) {
    record.kind = toc::Destination::Kind::GoTo;
    record.to = std::pair<double, double>{Po_Z->x, Po_Z->y};
    record.zoom = Po_Z->zoom;
  } else {
    record.kind = toc::Destination::Kind::None;
  }
  record.color = Bfont.color;
  record.bold = Bfont.bold;
  record.italic = Bfont.italic;
  // The record takes the place of whatever extra value the entry carried.
  return toc::TocEntry{entry.level, entry.title, entry.page, record};
}

toc::Toc make_newtoc(const toc::Toc& toc, const outline::PoZs& Po_Zs, const outline::Bfonts& Bfonts) {
  platform::print_line("\u3000変換後のしおりデータをJSON風の文字列として作成しています。");
  const outline::Bfont plain{outline::Color{0, 0, 0}, false, false};
  toc::Toc entries;
  entries.reserve(toc.size());
  for (const toc::TocEntry& entry : toc) {
    // Entries with the same title on the same page share one style, while the point depends on the
    // page alone.
    const auto style = Bfonts.find({entry.title, entry.page});
    const auto point = Po_Zs.find(entry.page);
    std::optional<outline::PoZ> Po_Z;
    if (point != Po_Zs.end()) Po_Z = point->second;
    entries.push_back(make_newentry(entry, Po_Z, style != Bfonts.end() ? style->second : plain));
  }
  return entries;
}

}  // namespace m07make_toc
