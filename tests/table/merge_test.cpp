/*
 * Checks the merge from a folder on disk to the pages of the merged document. The folder becomes a
 * table, the names in it are rewritten, and the merge then follows the table's rows. Source files
 * get pages of distinct widths, so a page's width tells which file it came from and the page order
 * can be read off. Console lines are checked alongside, as rows that cannot be merged are reported
 * there.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "pdf/testkit/probe.hpp"
#include "table/m01make_treedata.hpp"
#include "table/m02merge_from_treedata.hpp"
#include "table/m04file_name_replace.hpp"
#include "tests/support/console_capture.hpp"
#include "tests/support/support.hpp"

namespace {

using testsupport::TempDir;
namespace fs = std::filesystem;

// Pages of `count` whose width tells the file they came from.
pdf::build::Layout marked(int count, double width) { return pdf::build::pages(count, width, 700); }

// Runs the three steps in the order they depend on each other: table, names, merge. One capture
// spans them all, so `out_lines` gets whatever any of them printed.
pdf::Document merge_folder(const std::string& folder, std::vector<std::string>* out_lines = nullptr) {
  testsupport::capture_console();
  auto [df, max_levels] = m01make_treedata::main(folder);
  df = m04file_name_replace::modify_pdf_names_in_all_columns(df);
  pdf::Document merged = m02merge_from_treedata::merge_pdfs_from_df(df);
  const auto lines = testsupport::lines(testsupport::captured_out());
  if (out_lines != nullptr) *out_lines = lines;
  return merged;
}

TEST(Merge, WorkedExampleInTableOrder) {
  TempDir dir;
  const std::string in = dir / "工事";
  testsupport::write_pdf(in + "/01-契約/【本文】契約書.pdf", marked(3, 301));
  testsupport::write_pdf(in + "/01-契約/【鑑】契約書.pdf", marked(1, 302));
  testsupport::write_pdf(in + "/01-契約/【添付1】図面.pdf", marked(2, 303));
  testsupport::write_pdf(in + "/01-契約/【添付2】写真.pdf", marked(4, 304));
  testsupport::write_pdf(in + "/01-契約/【添付10】明細.pdf", marked(1, 305));
  testsupport::write_pdf(in + "/01-契約/【添付3】追加.PDF", marked(2, 306));
  fs::create_directories(in + "/02-施工");
  testsupport::write_pdf(in + "/03-検査/0012-報告書.pdf", marked(5, 307));

  std::vector<std::string> lines;
  pdf::Document merged = merge_folder(in, &lines);
  ASSERT_EQ(lines.size(), 2u);
  // The count is of table rows: seven PDF files and the empty folder 02-施工, which has a row of its
  // own and is then skipped.
  EXPECT_EQ(lines[0], "\u30008 のPDFファイルを結合しています。");
  EXPECT_EQ(lines[1], "⚠️ スキップ: " + in + "/02-施工（存在しない・PDFでない・空ファイル）");

  ASSERT_EQ(merged.page_count(), 18);
  // Expected order inside 01-契約: the .PDF file (306, two pages), 本文 (301, three), 鑑 (302, one),
  // then 添付10 (305) ahead of 添付1 (303) and 添付2 (304). With the five pages of 03-検査 that makes
  // 2+3+1+1+2+4+5 = 18.
  const double widths[] = {306, 306, 301, 301, 301, 302, 305, 303, 303, 304, 304, 304, 304, 307, 307, 307, 307, 307};
  for (int i = 0; i < 18; ++i) EXPECT_NEAR(merged.page_rect(i).width(), widths[i], 1e-3) << "page " << i;
}

TEST(Merge, BadRowsAreReportedAndSkipped) {
  TempDir dir;
  const std::string in = dir / "in";
  testsupport::write_pdf(in + "/a.pdf", marked(1, 401));
  testsupport::write_file(in + "/b.pdf", "");
  // Not empty and named .pdf, so it gets past the skip check and fails on opening, which is
  // reported with a different line from b.pdf.
  testsupport::write_file(in + "/c.pdf", "%PDF-1.4\nthis is no PDF at all\n");
  testsupport::write_pdf(in + "/d.pdf", marked(2, 404));
  testsupport::write_pdf(in + "/e.pdf", marked(1, 405));

  // The steps are written out here instead of using merge_folder, because e.pdf has to disappear
  // after the table is made and before the merge.
  testsupport::capture_console();
  auto [df, max_levels] = m01make_treedata::main(in);
  df = m04file_name_replace::modify_pdf_names_in_all_columns(df);
  testsupport::captured_out();
  fs::remove(in + "/e.pdf");  // gone between the walk and the merge

  testsupport::capture_console();
  pdf::Document merged = m02merge_from_treedata::merge_pdfs_from_df(df);
  const auto lines = testsupport::lines(testsupport::captured_out());
  // The opening line and one each for b, c and e; a and d merge without a line of their own.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1], "⚠️ スキップ: " + in + "/b.pdf（存在しない・PDFでない・空ファイル）");
  EXPECT_EQ(lines[2].rfind("⚠️ エラー: " + in + "/c.pdf の読み込みに失敗しました → ", 0), 0u) << lines[2];
  // Some reason must follow the arrow, but its wording is left open.
  EXPECT_GT(lines[2].size(), ("⚠️ エラー: " + in + "/c.pdf の読み込みに失敗しました → ").size());
  EXPECT_EQ(lines[3], "⚠️ スキップ: " + in + "/e.pdf（存在しない・PDFでない・空ファイル）");
  // One page from a.pdf and two from d.pdf. Page 0 then has width 401 and page 2, the second of
  // d.pdf, has 404.
  ASSERT_EQ(merged.page_count(), 3);
  EXPECT_NEAR(merged.page_rect(0).width(), 401, 1e-3);
  EXPECT_NEAR(merged.page_rect(2).width(), 404, 1e-3);
}

TEST(Merge, NothingToMergeGivesNoPages) {
  TempDir dir;
  fs::create_directories(dir / "in/x");
  fs::create_directories(dir / "in/y");
  std::vector<std::string> lines;
  pdf::Document merged = merge_folder(dir / "in", &lines);
  EXPECT_EQ(merged.page_count(), 0);
  // The opening line and a skip line for each of the two empty folders.
  EXPECT_EQ(lines.size(), 3u);
}

TEST(Merge, PagesKeepRotationAnnotationsAndLinks) {
  TempDir dir;
  const std::string in = dir / "in";
  // These two pages come first, so page n of 2.pdf becomes page n + 2 of the merged document.
  // Without them, page numbers copied over unchanged would pass.
  testsupport::write_pdf(in + "/1.pdf", marked(2, 500));
  pdf::build::Layout layout = pdf::build::pages(3);
  layout.pages[1].rotation = 90;
  using Kind = pdf::build::Link::Kind;
  // A row gives the page the link sits on, its rectangle, its kind, the target page, the target
  // point x and y, the zoom and the target text. Six links sit on page 0 and one on page 2, which
  // leads back to page 0.
  layout.links = {
      {0, {10, 10, 50, 50}, Kind::Page, 0, 100, 200, 1.5, ""},
      {0, {60, 10, 90, 50}, Kind::Page, 2, 50, 60, 2, ""},
      {0, {100, 10, 150, 50}, Kind::Uri, 0, 0, 0, 0, "https://example.com/a"},
      {0, {160, 10, 200, 50}, Kind::File, 3, 0, 0, 0, "other.pdf"},
      {0, {210, 10, 250, 50}, Kind::Launch, 0, 0, 0, 0, "tool.exe"},
      {0, {260, 10, 300, 50}, Kind::Named, 0, 0, 0, 0, "NextPage"},
      {2, {10, 10, 50, 50}, Kind::Page, 0, 1, 2, 0, ""},
  };
  layout.notes = {{1, "note"}};
  testsupport::write_pdf(in + "/2.pdf", layout);

  pdf::Document merged = merge_folder(in);
  ASSERT_EQ(merged.page_count(), 5);
  // The rotated source page 1 is now page 3; its neighbour, page 2, must stay upright. The note
  // was put on the same source page, so it is looked for on page 3 as well.
  EXPECT_EQ(merged.page_rotation(3), 90);
  EXPECT_EQ(merged.page_rotation(2), 0);
  EXPECT_EQ(pdf::annotation_subtypes(merged, 3), (std::vector<std::string>{"Text"}));

  const auto links = pdf::page_links(merged, 2);
  ASSERT_EQ(links.size(), 5u);  // the named action is dropped
  // A link to a place on the same page keeps its point and zoom.
  EXPECT_EQ(links[0].kind, "page");
  // The link's target, source page 0, has moved to page 2 together with the link.
  EXPECT_EQ(links[0].page, 2);
  EXPECT_DOUBLE_EQ(links[0].x, 100);
  EXPECT_DOUBLE_EQ(links[0].y, 200);
  EXPECT_DOUBLE_EQ(links[0].zoom, 1.5);
  EXPECT_DOUBLE_EQ(links[0].rect.x0, 10);
  EXPECT_EQ(links[1].kind, "uri");
  EXPECT_EQ(links[1].target, "https://example.com/a");
  EXPECT_EQ(links[2].kind, "file");
  EXPECT_EQ(links[2].target, "other.pdf");
  EXPECT_EQ(links[3].kind, "launch");
  // A link to another page of the same source points to that page's merged copy.
  EXPECT_EQ(links[4].kind, "page");
  EXPECT_EQ(links[4].page, 4);
  EXPECT_DOUBLE_EQ(links[4].x, 50);
  EXPECT_DOUBLE_EQ(links[4].zoom, 2);
  const auto back = pdf::page_links(merged, 4);
  ASSERT_EQ(back.size(), 1u);
  // A link pointing backwards is remapped as well: source page 0 becomes page 2.
  EXPECT_EQ(back[0].page, 2);

  // The merged document saves, and shares the source's font once.
  merged.save(dir / "out.pdf");
  std::string check;
  // qpdf also exits with a nonzero status for mere warnings, so those fail the test too.
  EXPECT_EQ(testsupport::run_command("qpdf --check '" + (dir / "out.pdf") + "' 2>&1", &check), 0) << check;
}

TEST(Merge, SharedResourcesAreStoredOnce) {
  TempDir dir;
  testsupport::write_pdf(dir / "in/a.pdf", pdf::build::pages(40));
  pdf::Document merged = merge_folder(dir / "in");
  ASSERT_EQ(merged.page_count(), 40);
  // Per page: the page and its content; shared: resources and font; plus the tree.
  EXPECT_LT(pdf::xref_length(merged), 40 * 2 + 10);
}

}  // namespace
