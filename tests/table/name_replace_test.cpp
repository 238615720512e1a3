/*
 * Checks the step that rewrites tags and leading numbers in names, first on single cells through
 * modify_name and then on whole tables. The table tests fill or walk a table, pass it to
 * modify_pdf_names_in_all_columns and read the result by row and column name. They pin the
 * rewritten texts, the row order that follows from them and the running total in "Page All", which
 * depends on that order.
 */
#include <gtest/gtest.h>

#include "platform/paths.hpp"
#include "table/m01make_treedata.hpp"
#include "table/m04file_name_replace.hpp"
#include "tests/support/support.hpp"

namespace {

using m04file_name_replace::modify_name;
using table::Cell;

TEST(ModifyName, RewritesTagsAndLeadingNumbers) {
  // Two number rules are split by the ending. A text ending in lower-case ".pdf" loses "00", two
  // digits and "-", so "0012-" goes but "12-" stays; other texts lose exactly two digits and "-",
  // so "01-" goes but "0012-" stays. Tags change only before ".pdf". Numbers count only at the
  // start of the text, as seen once "【本文】" is gone from "【本文】0012-報告書.pdf", while "01-契約" inside a
  // path keeps its number.
  const std::pair<const char*, const char*> cases[] = {
      {"【鑑】契約書.pdf", "ｶ鑑_契約書.pdf"},
      {"【本文】契約書.pdf", "契約書.pdf"},
      {"【添付12】図面.pdf", "ﾃ12_図面.pdf"},
      {"【添付１】図面.pdf", "ﾃ１_図面.pdf"},
      {"【添付】図面.pdf", "【添付】図面.pdf"},
      {"【添付1-2】図面.pdf", "【添付1-2】図面.pdf"},
      {"【添付1】【添付2】図面.pdf", "ﾃ1_ﾃ2_図面.pdf"},
      {"【添付【添付3】図面.pdf", "【添付ﾃ3_図面.pdf"},
      {"【添付٣】図面.pdf", "ﾃ٣_図面.pdf"},  // an Arabic-Indic digit is a decimal digit
      {"0012-報告書.pdf", "報告書.pdf"},
      {"0012-【添付3】写真.pdf", "ﾃ3_写真.pdf"},
      {"【本文】0012-報告書.pdf", "報告書.pdf"},
      {"12-報告書.pdf", "12-報告書.pdf"},
      {"00123-報告書.pdf", "00123-報告書.pdf"},
      {"００12-報告書.pdf", "００12-報告書.pdf"},  // the two zeros are ASCII zeros
      {"【鑑】報告.PDF", "【鑑】報告.PDF"},
      {"01-【鑑】報告.PDF", "【鑑】報告.PDF"},
      {"0012-報告.PDF", "0012-報告.PDF"},
      {"01-書類", "書類"},
      {"１２-書類", "書類"},
      {"12－書類", "12－書類"},  // a full-width hyphen is no "-"
      {"0012-書類", "0012-書類"},
      {"123-書類", "123-書類"},
      {"12-", ""},
      {"【鑑】資料", "【鑑】資料"},
      {"D:/工事\\01-契約\\【鑑】契約書.pdf", "D:/工事\\01-契約\\ｶ鑑_契約書.pdf"},
      {"", ""},
  };
  for (const auto& [cell, result] : cases) {
    EXPECT_EQ(modify_name(Cell{std::string(cell)}), Cell{std::string(result)}) << cell;
  }
  // Cells without text come back unchanged, so the step can run over number columns and missing
  // levels.
  EXPECT_EQ(modify_name(Cell{std::int64_t{5}}), Cell{std::int64_t{5}});
  EXPECT_EQ(modify_name(Cell{}), Cell{});
}

// Builds a row in the column order the tests declare: page count, "Full Path", "sortpath", then
// the levels. Both path cells start out equal; the caller must pass one level cell for each level
// column, with an empty Cell where there is none.
table::Row walk_row(std::int64_t pages, const std::string& below, const std::vector<Cell>& levels) {
  const std::string path = "D:/工事\\" + below;
  table::Row row{pages, path, path};
  row.insert(row.end(), levels.begin(), levels.end());
  return row;
}

TEST(ModifyPdfNames, WorkedExampleOfTheWholeStep) {
  const std::string s = "D:/工事\\";
  table::TreeData df;
  df.columns = {"Page Count", "Full Path", "sortpath", "Level 1", "Level 2"};
  const Cell none;
  df.rows = {
      walk_row(3, "01-契約\\【本文】契約書.pdf", {std::string("01-契約"), std::string("【本文】契約書.pdf")}),
      walk_row(1, "01-契約\\【鑑】契約書.pdf", {std::string("01-契約"), std::string("【鑑】契約書.pdf")}),
      walk_row(2, "01-契約\\【添付1】図面.pdf", {std::string("01-契約"), std::string("【添付1】図面.pdf")}),
      walk_row(4, "01-契約\\【添付2】写真.pdf", {std::string("01-契約"), std::string("【添付2】写真.pdf")}),
      walk_row(1, "01-契約\\【添付10】明細.pdf", {std::string("01-契約"), std::string("【添付10】明細.pdf")}),
      walk_row(2, "01-契約\\【添付3】追加.PDF", {std::string("01-契約"), std::string("【添付3】追加.PDF")}),
      walk_row(0, "02-施工", {std::string("02-施工"), none}),
      walk_row(5, "03-検査\\0012-報告書.pdf", {std::string("03-検査"), std::string("0012-報告書.pdf")}),
  };
  // The copy must be taken before the call, as it is what the last check compares df with.
  const table::TreeData before = df;
  const table::TreeData out = m04file_name_replace::modify_pdf_names_in_all_columns(df);

  EXPECT_EQ(out.columns,
            (std::vector<std::string>{"Page All", "Page Count", "Full Path", "sortpath", "Level 1", "Level 2"}));
  // Rows are listed in the order of the rewritten sortpath, not of the input. By code point "【"
  // sorts before "契", then "ｶ", then "ﾃ", and "ﾃ10_" precedes "ﾃ1_" because "0" sorts before "_".
  // "all" sums the counts of the rows above: 0, then 0+2=2, then 2+3=5. The folder row adds 0
  // pages, so the last two rows share 13.
  struct Expected {
    std::int64_t all, count;
    const char* sortpath;
    const char* level2;  // nullptr: no value
  } expected[] = {
      {0, 2, "01-契約\\【添付3】追加.PDF", "【添付3】追加.PDF"},
      {2, 3, "01-契約\\契約書.pdf", "契約書.pdf"},
      {5, 1, "01-契約\\ｶ鑑_契約書.pdf", "ｶ鑑_契約書.pdf"},
      {6, 1, "01-契約\\ﾃ10_明細.pdf", "ﾃ10_明細.pdf"},
      {7, 2, "01-契約\\ﾃ1_図面.pdf", "ﾃ1_図面.pdf"},
      {9, 4, "01-契約\\ﾃ2_写真.pdf", "ﾃ2_写真.pdf"},
      {13, 0, "02-施工", nullptr},
      {13, 5, "03-検査\\0012-報告書.pdf", "報告書.pdf"},
  };
  ASSERT_EQ(out.rows.size(), 8u);
  for (std::size_t r = 0; r < 8; ++r) {
    const Expected& e = expected[r];
    EXPECT_EQ(out.at(r, "Page All"), Cell{e.all}) << r;
    EXPECT_EQ(out.at(r, "Page Count"), Cell{e.count}) << r;
    EXPECT_EQ(out.at(r, "sortpath"), Cell{s + e.sortpath}) << r;
    // The two-digit number is cut here because the level cell begins with it; in sortpath the same
    // number stands after the drive and folder and stays.
    EXPECT_EQ(out.at(r, "Level 1"), Cell{std::string(r == 6 ? "施工" : r == 7 ? "検査" : "契約")}) << r;
    EXPECT_EQ(out.at(r, "Level 2"), e.level2 ? Cell{std::string(e.level2)} : Cell{}) << r;
  }
  // "Full Path" keeps the real paths, each with its own row.
  EXPECT_EQ(out.at(1, "Full Path"), Cell{s + "01-契約\\【本文】契約書.pdf"});
  EXPECT_EQ(out.at(7, "Full Path"), Cell{s + "03-検査\\0012-報告書.pdf"});
  // The input is left as it was.
  EXPECT_EQ(df.rows, before.rows);
}

// A row's own 7 pages are not part of its "Page All", which counts only the rows before it.
TEST(ModifyPdfNames, OneRowGetsPageAllZero) {
  table::TreeData df;
  df.columns = {"Page Count", "Full Path", "sortpath", "Level 1"};
  df.rows = {walk_row(7, "a.pdf", {std::string("a.pdf")})};
  const table::TreeData out = m04file_name_replace::modify_pdf_names_in_all_columns(df);
  EXPECT_EQ(out.at(0, "Page All"), Cell{std::int64_t{0}});
}

// The rows' order is that of the Windows paths, whose separator is the backslash: it
// sorts above digits, upper-case letters and ".", so a folder's contents come after
// the sibling names that extend the folder's name, whatever this platform's separator.
TEST(ModifyPdfNames, SeparatorSortsAsABackslashOnEveryPlatform) {
  testsupport::TempDir dir;
  const std::string in = dir / "in";
  // Each PDF has one page, so a row's "Page All" equals its position and shows the total was taken
  // in the sorted order.
  for (const char* name : {"01-契約/a.pdf", "01-契約2.pdf", "資料.pdf", "資料/x.pdf", "資料1.pdf", "資料A.pdf"}) {
    testsupport::write_pdf(in + "/" + name, 1);
  }
  const table::TreeData out = m04file_name_replace::modify_pdf_names_in_all_columns(m01make_treedata::main(in).first);
  std::vector<std::string> order;
  for (std::size_t r = 0; r < out.rows.size(); ++r) order.push_back(std::get<std::string>(out.at(r, "Full Path")));
  const std::string sep(1, platform::separator());
  // "2" (0x32) sorts before the backslash (0x5C), so "01-契約2.pdf" precedes the contents of
  // "01-契約"; with "/" (0x2F) the two would swap. The paths themselves still carry the platform's
  // separator.
  EXPECT_EQ(order, (std::vector<std::string>{in + sep + "01-契約2.pdf", in + sep + "01-契約" + sep + "a.pdf",
                                             in + sep + "資料.pdf", in + sep + "資料1.pdf", in + sep + "資料A.pdf",
                                             in + sep + "資料" + sep + "x.pdf"}));
  EXPECT_EQ(out.at(5, "Page All"), Cell{std::int64_t{5}});
}

}  // namespace
