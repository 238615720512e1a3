#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "outline/m21get_eachPDF_toc.hpp"
#include "outline/m22add_child_toc.hpp"
#include "outline/toc.hpp"
#include "pdf/testkit/builder.hpp"
#include "tests/outline/outline_fixtures.hpp"
#include "tests/support/console_capture.hpp"
#include "tests/support/support.hpp"

namespace {

using outlinetest::entry;
using outlinetest::make_table;
using table::Cell;
using toc::Toc;

// Shorthands for a text cell and a number cell; a default Cell{} is the empty cell.
Cell t(const std::string& text) { return Cell{text}; }
Cell n(std::int64_t value) { return Cell{value}; }

// An outline item is level, title, page and link address, with page -1 for an entry that has no
// page.
pdf::build::Layout with_outline(int pages, std::vector<pdf::build::OutlineItem> outline) {
  pdf::build::Layout layout = pdf::build::pages(pages);
  layout.outline = std::move(outline);
  return layout;
}

std::vector<std::string> captured_lines(const std::function<void()>& body) {
  testsupport::capture_console();
  body();
  return testsupport::lines(testsupport::captured_out());
}

TEST(GetEachPdfToc, CollectsOutlinesByFirstPageAndTitleCell) {
  testsupport::TempDir dir;
  testsupport::write_pdf(
      dir / "in/a/report.pdf",
      with_outline(5, {{1, "cover", 1, ""}, {2, "body", 3, ""}, {1, "web", -1, "https://example.com/"}}));
  testsupport::write_pdf(dir / "in/a/plain.pdf", pdf::build::pages(2));
  testsupport::write_pdf(dir / "in/b/UPPER.PDF", with_outline(1, {{1, "only", 1, ""}}));
  testsupport::write_pdf(dir / "in/b/again.pdf", with_outline(1, {{1, "later", 1, ""}}));
  testsupport::write_file(dir / "in/b/broken.pdf", "%PDF-1.7\nnot a pdf at all");
  std::filesystem::create_directories(dir / "in/c/folder.pdf");
  std::filesystem::create_directories(dir / "in/d");

  const table::TreeData df =
      make_table(2, {
                        {n(0), n(5), dir / "in/a/report.pdf", {t("a"), t("report.pdf")}},
                        {n(5), n(2), dir / "in/a/plain.pdf", {t("a"), t("plain.pdf")}},
                        {n(7), n(1), dir / "in/b/UPPER.PDF", {t("b"), t("UPPER.PDF")}},
                        {n(8), n(0), dir / "in/b/broken.pdf", {t("b"), t("broken.pdf")}},
                        {n(8), n(0), dir / "in/c/folder.pdf", {t("c"), t("folder.pdf")}},
                        {n(8), n(0), dir / "in/d", {t("d"), Cell{}}},                        // no title cell
                        {n(8), n(1), dir / "in/gone.pdf", {t("x"), t("gone.pdf")}},          // removed since
                        {Cell{}, n(1), dir / "in/a/report.pdf", {t("a"), t("report.pdf")}},  // no first page
                        {n(7), n(1), dir / "in/b/again.pdf", {t("b.pdf"), t("UPPER.PDF")}},  // same key, later
                        {n(9), n(1), "", {t("x"), t("y.pdf")}},
                    });
  outline::TocDict toc_dict;
  const std::vector<std::string> out = captured_lines([&] { toc_dict = m21get_eachPDF_toc::get_each_pdf_toc(df); });

  EXPECT_EQ(toc_dict, (outline::TocDict{
                          {{1, "report.pdf"}, {entry(1, "cover", 1), entry(2, "body", 3), entry(1, "web", -1)}},
                          {{8, "UPPER.PDF"}, {entry(1, "later", 1)}},
                      }));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].rfind("[エラー] PDFを処理中に問題が発生しました: " + (dir / "in/b/broken.pdf") + " - ", 0), 0u)
      << out[0];
  EXPECT_GT(out[0].size(), ("[エラー] PDFを処理中に問題が発生しました: " + (dir / "in/b/broken.pdf") + " - ").size());
  EXPECT_EQ(out[1], "[エラー] PDFを処理中に問題が発生しました: " + (dir / "in/c/folder.pdf") + " - '" +
                        (dir / "in/c/folder.pdf") + "' is no file");
}

TEST(GetEachPdfToc, TitleIsTheDeepestPdfCellAndFullPathIsRequired) {
  testsupport::TempDir dir;
  testsupport::write_pdf(dir / "x.pdf", with_outline(1, {{1, "s", 1, ""}}));
  // Level columns are counted by label and read as "Level 1" ... "Level N".
  table::TreeData df;
  // The label with a leading space still counts as a level column, which makes N 3. If it did not,
  // "Level 3" would not be read and the key would hold outer.pdf.
  df.columns = {"Page All", "Full Path", " Level 1", "Level 2", "Level 3"};
  df.rows = {{n(4), t(dir / "x.pdf"), t("ignored"), t("outer.pdf"), t("inner.Pdf")}};
  EXPECT_EQ(m21get_eachPDF_toc::get_each_pdf_toc(df), (outline::TocDict{{{5, "inner.Pdf"}, {entry(1, "s", 1)}}}));
  // With the deepest cell empty, the next .pdf cell above it gives the title.
  df.rows = {{n(4), t(dir / "x.pdf"), t("ignored"), t("outer.pdf"), Cell{}}};
  EXPECT_EQ(m21get_eachPDF_toc::get_each_pdf_toc(df), (outline::TocDict{{{5, "outer.pdf"}, {entry(1, "s", 1)}}}));

  // A table without the "Full Path" column is an error of the caller, not an empty result.
  df.columns[1] = "Path";
  EXPECT_THROW(m21get_eachPDF_toc::get_each_pdf_toc(df), std::invalid_argument);
}

TEST(AddChildren, InsertsBelowTheFileBookmarkWithPagesMoved) {
  pdf::Document doc = pdf::build::make(pdf::build::pages(20));
  toc::set_toc(doc, {entry(1, "site", 1), entry(2, "a.pdf", 1), entry(2, "b.pdf", 11), entry(1, "other", 16),
                     entry(2, "a.pdf", 16)});
  const Toc source = {entry(1, "one", 1), entry(2, "three", 3), entry(1, "five", 5)};
  const outline::TocDict toc_dict = {{{1, "a.pdf"}, source},
                                     {{11, "b.pdf"}, source},
                                     {{11, "nowhere.pdf"}, source},
                                     {{16, "a.pdf"}, {entry(1, "no target", -1), entry(2, "below", 2)}}};
  doc = m22add_child_toc::add_children_to_existing_toc(std::move(doc), toc_dict);
  EXPECT_EQ(toc::get_toc(doc), (Toc{entry(1, "site", 1), entry(2, "a.pdf", 1), entry(3, "one", 1), entry(4, "three", 3),
                                    entry(3, "five", 5), entry(2, "b.pdf", 11), entry(3, "one", 11),
                                    entry(4, "three", 13), entry(3, "five", 15), entry(1, "other", 16),
                                    entry(2, "a.pdf", 16), entry(3, "no target", -1), entry(4, "below", 17)}));
}

// An earlier file that gave fewer pages than counted leaves later files lower;
// their children past the last page lose their target instead of ending the run.
TEST(AddChildren, ChildPastTheLastPageKeepsItsPlaceWithoutTarget) {
  pdf::Document doc = pdf::build::make(pdf::build::pages(4));
  toc::set_toc(doc, {entry(1, "b.pdf", 3)});
  doc = m22add_child_toc::add_children_to_existing_toc(
      std::move(doc), {{{3, "b.pdf"}, {entry(1, "first", 1), entry(1, "second", 2), entry(1, "third", 3)}}});
  // The third child would land on 3 + 3 - 1 = 5 in a document of 4 pages, so it gets -1, which
  // set_toc accepts where it would refuse 5.
  EXPECT_EQ(toc::get_toc(doc),
            (Toc{entry(1, "b.pdf", 3), entry(2, "first", 3), entry(2, "second", 4), entry(2, "third", -1)}));
}

TEST(AddChildren, EmptyDictionaryAndEmptyOutline) {
  pdf::Document doc = pdf::build::make(pdf::build::pages(3));
  const Toc list = {entry(1, "a", 1), entry(2, "b", 3)};
  toc::set_toc(doc, list);
  doc = m22add_child_toc::add_children_to_existing_toc(std::move(doc), {});
  EXPECT_EQ(toc::get_toc(doc), list);

  // Without a bookmark to match, nothing is inserted, even though the dictionary has entries.
  pdf::Document bare = pdf::build::make(pdf::build::pages(1));
  bare = m22add_child_toc::add_children_to_existing_toc(std::move(bare), {{{1, "a"}, list}});
  EXPECT_TRUE(toc::get_toc(bare).empty());
}

}  // namespace
