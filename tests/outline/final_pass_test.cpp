/*
 * Checks the last pass over an outline, first step by step and then as a whole. The steps work out
 * a point and zoom for each page, look up a style for each title and page, and join both into the
 * record of each entry. set_newtoc runs them all on a document and writes the result back, which
 * is then checked in the saved file through qpdf and in the raw objects. Each step prints one
 * line, so the captured console also shows the order of the steps; capture has to start before the
 * call it watches.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "outline/m07make_toc.hpp"
#include "outline/m08get_Po_Zs.hpp"
#include "outline/m09get_whr.hpp"
#include "outline/m10set_newtoc.hpp"
#include "outline/toc.hpp"
#include "pdf/testkit/builder.hpp"
#include "pdf/testkit/probe.hpp"
#include "tests/outline/outline_fixtures.hpp"
#include "tests/outline/outline_support.hpp"
#include "tests/support/console_capture.hpp"
#include "tests/support/support.hpp"

namespace {

using outlinetest::entry;
using toc::Destination;
using toc::Toc;
using toc::TocEntry;

const std::string kFontsLine = "\u3000しおり名とページ番号をキーとしたスタイル情報を辞書形式で作成しています。";
const std::string kPointsLine =
    "\u3000ページ番号をキーとしてズームする座標X,yとズーム倍率) のタプルを値とする辞書として取得しています。";
const std::string kSizesLine =
    "\u3000ページ番号をキーとして(幅, 高さ, 回転角度) のタプルを値とする辞書として取得しています。";
const std::string kEntriesLine = "\u3000変換後のしおりデータをJSON風の文字列として作成しています。";

// A document with just these pages; the tests give width and height in points, then the rotation.
pdf::Document pages_doc(const std::vector<pdf::build::Page>& pages) {
  pdf::build::Layout layout;
  layout.pages = pages;
  return pdf::build::make(layout);
}

TEST(PagePoints, FiguresOfPortraitLandscapeAndTurnedPages) {
  pdf::Document doc = pages_doc({{595, 842, 0, "a"},
                                 {842, 595, 0, "b"},
                                 {595, 842, 90, "c"},
                                 {595, 842, 180, "d"},
                                 {595, 842, 270, "e"},
                                 {595.276, 841.89, 0, "f"},
                                 {595.276, 841.89, 180, "g"}});
  testsupport::capture_console();
  const outline::PoZs points = m08get_Po_Zs::get_Po_Zs(doc, 1.0, 1.0);
  EXPECT_EQ(testsupport::lines(testsupport::captured_out()), (std::vector<std::string>{kPointsLine, kSizesLine}));

  // The zoom is 210 divided by the displayed height in millimetres. For 842 points that is 842 /
  // 72 * 25.4 = 297.04, giving 0.707; for 595 points it is 209.90, giving 1.0005. Pages turned by
  // 90 or 270 degrees show their sides exchanged, so they get the second figure.
  const outline::PoZs expected = {
      {1, {0.0, 0.0, 0.7069781360465334}},  {2, {0.0, 0.0, 1.000463177396943}},
      {3, {0.0, 595.0, 1.000463177396943}}, {4, {595.0, 842.0, 0.7069781360465334}},
      {5, {595.0, 0.0, 1.000463177396943}},
  };
  for (const auto& [page, point] : expected) EXPECT_EQ(points.at(page), point) << "page " << page;
  // Compared exactly, with no tolerance: the last digit is rounding left by the arithmetic, and it
  // reaches the written file, as SetNewtoc shows below.
  EXPECT_EQ(points.at(7).y, 841.8900000000001);
  EXPECT_EQ(points.at(7).x, 595.276);
  EXPECT_EQ(points.size(), 7u);

  testsupport::capture_console();
  const outline::PageInfo sizes = m09get_whr::get_pdf_page_xyr(doc);
  // Ends the capture; the text is of no interest here.
  testsupport::captured_out();
  // Sizes are in millimetres: points / 72 gives inches, and 25.4 turns them into millimetres.
  EXPECT_EQ(sizes.at(1), (outline::PageSize{595.0 / 72 * 25.4, 842.0 / 72 * 25.4, 0}));
  EXPECT_EQ(sizes.at(3).rotation, 90);
  EXPECT_EQ(sizes.at(3).width, 842.0 / 72 * 25.4);  // displayed: sides exchanged
}

TEST(PagePoints, RatiosEmptyDocumentAndBadRotation) {
  pdf::Document doc = pages_doc({{595, 842, 0, "a"}});
  testsupport::capture_console();
  // The first ratio does not touch an upright page; the second one, on the next line, scales its
  // zoom.
  EXPECT_EQ(m08get_Po_Zs::get_Po_Zs(doc, 2.0, 1.0).at(1).zoom, 0.7069781360465334);
  EXPECT_EQ(m08get_Po_Zs::get_Po_Zs(doc, 1.0, 0.5).at(1).zoom, 210 / (842.0 / 72 * 25.4) * 0.5);
  testsupport::captured_out();

  pdf::Document empty = pdf::Document::create();
  testsupport::capture_console();
  // No pages give an empty result and no error, and both progress lines are still printed.
  EXPECT_TRUE(m08get_Po_Zs::get_Po_Zs(empty, 1.0, 1.0).empty());
  EXPECT_EQ(testsupport::lines(testsupport::captured_out()).size(), 2u);

  try {
    // The valid first page does not help: one bad rotation makes the whole call throw.
    m08get_Po_Zs::points_from_page_info({{1, {100.0, 100.0, 0}}, {2, {100.0, 100.0, 45}}}, 1.0, 1.0);
    ADD_FAILURE() << "rotation 45 accepted";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Invalid rotation value. Expected 0, 90, 180, or 270.");
  }
}

TEST(MakeNewtoc, RecordsCarryEveryValueUnchanged) {
  // Points are found by page, styles by title and page together. So "plain" on page 1 gets the
  // point of page 1 but not the style of a.pdf, and falls back to black, neither bold nor italic.
  const outline::PoZs points = {{1, {0.0, 0.0, 0.7069781360465334}}, {2, {595.276, 841.8900000000001, 1.25}}};
  const outline::Bfonts fonts = {{{"a.pdf", 1}, {{0.7, 0, 0}, false, false}},
                                 {{"x\"'\\\n\x01", 2}, {{0, 0, 0.7}, true, true}}};
  // The second title holds quotes, a backslash, a line feed and a control character, and has to
  // come out exactly as it went in.
  const Toc input = {entry(1, "a.pdf", 1), entry(2, "x\"'\\\n\x01", 2), entry(2, "plain", 1),
                     entry(3, "no target", -1)};
  testsupport::capture_console();
  const Toc out = m07make_toc::make_newtoc(input, points, fonts);
  EXPECT_EQ(testsupport::lines(testsupport::captured_out()), (std::vector<std::string>{kEntriesLine}));

  ASSERT_EQ(out.size(), 4u);
  const auto record = [](Destination::Kind kind, int page, std::optional<std::pair<double, double>> to, double zoom,
                         outline::Color color, bool bold,
                         bool italic) { return Destination{kind, page, to, zoom, color, bold, italic}; };
  const Destination::Kind go = Destination::Kind::GoTo;
  EXPECT_EQ(out[0], (TocEntry{1, "a.pdf", 1,
                              record(go, 1, std::pair{0.0, 0.0}, 0.7069781360465334, {0.7, 0, 0}, false, false)}));
  EXPECT_EQ(out[1], (TocEntry{2, "x\"'\\\n\x01", 2,
                              record(go, 2, std::pair{595.276, 841.8900000000001}, 1.25, {0, 0, 0.7}, true, true)}));
  EXPECT_EQ(out[2],
            (TocEntry{2, "plain", 1, record(go, 1, std::pair{0.0, 0.0}, 0.7069781360465334, {0, 0, 0}, false, false)}));
  // No page of the document: it keeps its place and style and gets no target.
  EXPECT_EQ(out[3], (TocEntry{3, "no target", -1,
                              record(Destination::Kind::None, -1, std::nullopt, 0, {0, 0, 0}, false, false)}));
}

TEST(SetNewtoc, WritesDestinationsAndStylesOnce) {
  pdf::Document doc = pages_doc({{595, 842, 0, "a"}, {595.276, 841.89, 180, "b"}, {842, 595, 0, "c"}});
  toc::set_toc(doc, {entry(1, "資料", 1), entry(2, "打_契約.pdf", 1), entry(3, "own", -1), entry(2, "図.pdf", 2),
                     entry(1, "end", 3)});
  // Taken before the move, to compare the identity of the underlying document afterwards.
  const void* before = pdf::engine_document(doc);
  testsupport::capture_console();
  pdf::Document same = m10set_newtoc::set_newtoc(std::move(doc), 1.0, 1.0);
  // The printed order is the order of the steps: styles, points, sizes, entries.
  EXPECT_EQ(testsupport::lines(testsupport::captured_out()),
            (std::vector<std::string>{kFontsLine, kPointsLine, kSizesLine, kEntriesLine}));
  EXPECT_EQ(pdf::engine_document(same), before);  // the document given, not a copy

  testsupport::TempDir dir;
  const std::string bytes = same.save_to_memory();
  testsupport::write_file(dir / "f.pdf", bytes);
  std::string report;
  EXPECT_TRUE(outlinetest::qpdf_check(dir / "f.pdf", &report)) << report;
  const auto items = outlinetest::qpdf_outline(dir / "f.pdf");
  auto objects = outlinetest::pdf_objects(bytes);
  ASSERT_EQ(items.size(), 5u);
  const auto xyz = [](const outlinetest::QpdfItem& item) {
    return std::vector<std::string>(item.dest.begin() + (item.dest.empty() ? 0 : 1), item.dest.end());
  };
  // The file measures y from the bottom of the page, so the point's y of 0 is written as 842 - 0 =
  // 842.
  EXPECT_EQ(xyz(items[0]), (std::vector<std::string>{"/XYZ", "0", "842", "0.706978"}));
  EXPECT_FALSE(items[0].open);
  EXPECT_EQ(objects[items[1].object].find("/C[.7 0 0]>>") != std::string::npos, true) << objects[items[1].object];
  // The entry without a page gets neither a destination nor an action, but its colour is still
  // written.
  EXPECT_TRUE(items[2].dest.empty());
  EXPECT_EQ(objects[items[2].object].find("/A"), std::string::npos);
  EXPECT_NE(objects[items[2].object].find("/C[0 0 0]"), std::string::npos);
  EXPECT_EQ(items[3].page, 2);
  // On the page turned by 180 degrees the point's y is 841.8900000000001, and 841.89 minus that
  // leaves the tiny negative number. It is written as it is, not rounded to 0.
  EXPECT_EQ(xyz(items[3]), (std::vector<std::string>{"/XYZ", "595.276", "-1.13687e-13", "0.707071"}));
  EXPECT_NE(objects[items[3].object].find("/XYZ 595.276 -.000000000000113687 .707071]"), std::string::npos);
  EXPECT_NE(objects[items[3].object].find("/C[0 0 .7]"), std::string::npos);
  EXPECT_EQ(xyz(items[4]), (std::vector<std::string>{"/XYZ", "0", "595", "1.00046"}));
  // No style flags are written for any item. The space in the search text keeps longer keys that
  // begin with /F, such as /First, from matching.
  for (const auto& item : items) EXPECT_EQ(objects[item.object].find("/F "), std::string::npos);

  testsupport::capture_console();
  // Without an outline the four steps still run and print, and the document stays without one.
  pdf::Document bare = m10set_newtoc::set_newtoc(pdf::build::make(pdf::build::pages(1)), 1.0, 1.0);
  EXPECT_EQ(testsupport::lines(testsupport::captured_out()).size(), 4u);
  EXPECT_TRUE(toc::get_toc(bare).empty());
}

}  // namespace
