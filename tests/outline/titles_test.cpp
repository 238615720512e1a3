#include <gtest/gtest.h>

#include "outline/m11add_number_bookmarks.hpp"
#include "outline/m12last_bookmarks_rename.hpp"
#include "outline/m13get_fonts.hpp"
#include "outline/toc.hpp"
#include "pdf/testkit/builder.hpp"
#include "tests/outline/outline_fixtures.hpp"
#include "tests/support/console_capture.hpp"
#include "tests/support/support.hpp"

namespace {

using outlinetest::entry;
using toc::Toc;

// The pages in the list must lie within the page count, since set_toc refuses others.
pdf::Document with_toc(int pages, const Toc& list) {
  pdf::Document doc = pdf::build::make(pdf::build::pages(pages));
  toc::set_toc(doc, list);
  return doc;
}

TEST(LastBookmarksRename, RewritesTagsAtTheFrontOnly) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"ｶ鑑_契約書.pdf", "打_契約書.pdf"},
      {"ｶ鑑_", "打_"},
      {"ﾃ10_明細.pdf", "明細.pdf"},
      {"ﾃ１２_写真.pdf", "写真.pdf"},  // full-width digits
      {"ﾃ²③_x", "x"},                  // numeric type Digit counts
      {"ﾃ⑩1_x", "ﾃ⑩1_x"},              // circled ten does not
      {"ﾃ10_", "ﾃ10_"},                // four characters are not enough
      {"ﾃ1_図面.pdf", "ﾃ1_図面.pdf"},
      {"ﾃ100_x.pdf", "ﾃ100_x.pdf"},
      {"ｶ鑑_ﾃ10_x.pdf", "打_ﾃ10_x.pdf"},
      {"カ鑑_x", "カ鑑_x"},  // full-width forms do not match
      {"テ10_x", "テ10_x"},
      {"資料ｶ鑑_x", "資料ｶ鑑_x"},
  };
  Toc list;
  Toc expected;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const int level = i == 0 ? 1 : 2;
    list.push_back(entry(level, cases[i].first, static_cast<int>(i % 3) + 1));
    expected.push_back(entry(level, cases[i].second, static_cast<int>(i % 3) + 1));
  }
  pdf::Document doc = m12last_bookmarks_rename::last_bookmarks_rename(with_toc(3, list));
  EXPECT_EQ(toc::get_toc(doc), expected);

  pdf::Document bare = m12last_bookmarks_rename::last_bookmarks_rename(pdf::build::make(pdf::build::pages(1)));
  EXPECT_TRUE(toc::get_toc(bare).empty());
}

TEST(AddPageNumbers, SpansToTheNextEntryOfTheSameOrAShallowerLevel) {
  pdf::Document doc =
      with_toc(20, {entry(1, "Site A", 1), entry(2, "report.pdf", 1), entry(3, "cover", 1), entry(3, "body", 3),
                    entry(2, "drawing.pdf", 6), entry(1, "Site B", 12), entry(2, "photos.pdf", 12)});
  doc = m11add_number_bookmarks::add_page_number_to_bookmarks(std::move(doc));
  EXPECT_EQ(toc::get_toc(doc),
            (Toc{entry(1, "Site A_11", 1), entry(2, "report.pdf_5", 1), entry(3, "cover_2", 1), entry(3, "body_3", 3),
                 entry(2, "drawing.pdf_6", 6), entry(1, "Site B_9", 12), entry(2, "photos.pdf_9", 12)}));
}

TEST(AddPageNumbers, ZeroNegativeAndWithoutTarget) {
  pdf::Document doc = with_toc(20, {entry(1, "a", 3), entry(1, "b", 3), entry(2, "c", 5), entry(3, "deep", 9),
                                    entry(2, "d", 2), entry(1, "none", -1), entry(1, "e", 4), entry(1, "last", 20)});
  doc = m11add_number_bookmarks::add_page_number_to_bookmarks(std::move(doc));
  EXPECT_EQ(toc::get_toc(doc),
            (Toc{entry(1, "a_0", 3), entry(1, "b_-4", 3), entry(2, "c_-3", 5), entry(3, "deep_-7", 9),
                 entry(2, "d_-3", 2), entry(1, "none_5", -1), entry(1, "e_16", 4), entry(1, "last_1", 20)}));

  pdf::Document bare = m11add_number_bookmarks::add_page_number_to_bookmarks(pdf::build::make(pdf::build::pages(1)));
  EXPECT_TRUE(toc::get_toc(bare).empty());
}

TEST(GetFonts, ColoursFileBookmarksByTitle) {
  pdf::Document doc = with_toc(
      3, {entry(1, "打_契約書.pdf_3", 1), entry(1, "図面.pdf", 2), entry(1, "UPPER.PDF", 2), entry(1, "打_資料", 2),
          entry(1, "資料", 1), entry(2, "source .pdf bookmark", 1), entry(1, "図面.pdf", 2), entry(1, "図面.pdf", 3)});
  testsupport::capture_console();
  const outline::Bfonts fonts = m13get_fonts::get_fonts(doc);
  EXPECT_EQ(
      testsupport::lines(testsupport::captured_out()),
      (std::vector<std::string>{"\u3000しおり名とページ番号をキーとしたスタイル情報を辞書形式で作成しています。"}));
  const outline::Color red{0.7, 0, 0}, blue{0, 0, 0.7}, black{0, 0, 0};
  EXPECT_EQ(fonts, (outline::Bfonts{{{"打_契約書.pdf_3", 1}, {red, false, false}},
                                    {{"図面.pdf", 2}, {blue, false, false}},
                                    {{"図面.pdf", 3}, {blue, false, false}},
                                    {{"UPPER.PDF", 2}, {black, false, false}},
                                    {{"打_資料", 2}, {black, false, false}},
                                    {{"資料", 1}, {black, false, false}},
                                    {{"source .pdf bookmark", 1}, {blue, false, false}}}));

  testsupport::capture_console();
  EXPECT_TRUE(m13get_fonts::get_fonts(pdf::build::make(pdf::build::pages(1))).empty());
  EXPECT_EQ(testsupport::lines(testsupport::captured_out()).size(), 1u);
}

}  // namespace
