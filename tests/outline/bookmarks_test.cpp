/*
 * Feeds small hand-written tables to the bookmark stage and compares the outline it leaves in the
 * document. toc::get_toc reads levels, titles and pages back, while view saves the document and
 * lets qpdf report destinations and open state. bookmarks_one_by_one works out the same outline in
 * the slow, literal way and serves as the reference. The stage takes the document by move and
 * hands it back, so a test goes on with the returned one.
 */
#include "outline/m03make_bookmark.hpp"

#include <gtest/gtest.h>

#include "outline/toc.hpp"
#include "pdf/testkit/builder.hpp"
#include "pdf/testkit/probe.hpp"
#include "tests/outline/outline_fixtures.hpp"
#include "tests/outline/outline_support.hpp"
#include "tests/support/support.hpp"

namespace {

using outlinetest::entry;
using outlinetest::make_table;
using outlinetest::RowCells;
using table::Cell;
using toc::Toc;

// t("") is a cell that holds an empty text, which is not the same as Cell{}, a cell without a
// value. The tables below use both.
Cell t(const char* text) { return Cell{std::string(text)}; }
Cell n(std::int64_t value) { return Cell{value}; }

// The bookmark step as the rules state it: one read, one append and one replacement
// of the whole outline per added bookmark. The stage must leave the same outline.
void bookmarks_one_by_one(const table::TreeData& df, int N, pdf::Document& doc) {
  // The title of the latest bookmark added at each level, level k in slot k - 1; no value until
  // that level has had one.
  std::vector<std::optional<std::string>> last(static_cast<std::size_t>(N));
  for (std::size_t r = 0; r < df.rows.size(); ++r) {
    const std::int64_t* count = table::int_of(df.at(r, "Page Count"));
    const std::int64_t* all = table::int_of(df.at(r, "Page All"));
    // "Page All" counts from 0, so in an 18-page document 0 to 17 are usable and 18 is skipped. A
    // missing "Page Count" does not skip the row; a count of 0 does. A skipped row leaves the
    // remembered titles alone.
    if ((count != nullptr && *count == 0) || all == nullptr || *all < 0 || *all >= doc.page_count()) continue;
    // True while the level just above got a new bookmark in this same row. It starts afresh for
    // each row.
    bool pre = false;
    for (int k = 1; k <= N; ++k) {
      const std::string* text = table::text_of(df.at(r, table::level_column(k)));
      auto& slot = last[static_cast<std::size_t>(k - 1)];
      // A title is added when it differs from the last one at its level, or when its parent is
      // new. After the row P, R, x.pdf the row S, R, x.pdf adds all three: S differs from P, R is
      // repeated but its parent is new, and so is x.pdf's.
      if (text != nullptr && !text->empty() && *text != "None" && (pre || !slot || *slot != *text)) {
        Toc list = toc::get_toc(doc);
        // The table counts pages from 0 and the outline from 1, hence the + 1.
        list.push_back(toc::TocEntry{k, *text, static_cast<int>(*all) + 1, 0.0});
        toc::set_toc(doc, list);
        slot = *text;
        pre = true;
      } else {
        // The slot keeps its title here. After a blank or "None" cell, the title from before is
        // therefore still taken as a repetition and adds nothing.
        pre = false;
      }
    }
  }
}

// The defaulted comparison covers all the members, so two outlines are equal only if open state
// and destination agree too.
struct View {
  int level;
  std::string title;
  int page;
  bool open;
  std::vector<std::string> where;  // the /XYZ part of the destination
  bool operator==(const View&) const = default;
};

// Goes through a saved file, so that it sees what was written and not what the library holds in
// memory. It also fails the test when qpdf finds fault with the file.
std::vector<View> view(pdf::Document& doc) {
  testsupport::TempDir dir;
  testsupport::write_file(dir / "v.pdf", doc.save_to_memory());
  std::string report;
  EXPECT_TRUE(outlinetest::qpdf_check(dir / "v.pdf", &report)) << report;
  std::vector<View> out;
  for (const auto& item : outlinetest::qpdf_outline(dir / "v.pdf")) {
    // The first element of a destination names the page object and is dropped, since item.page
    // already tells the page. An empty destination has no first element to step over.
    out.push_back({item.level, item.title, item.page, item.open,
                   std::vector<std::string>(item.dest.begin() + (item.dest.empty() ? 0 : 1), item.dest.end())});
  }
  return out;
}

// The name-rewriting example: two levels, eighteen pages.
table::TreeData contract_table() {
  // Each start is the one before plus its count: 0 + 2 = 2, 2 + 3 = 5, and so on up to 13 + 5 =
  // 18. The folder row has count 0, so the next row starts at 13 as well.
  return make_table(2, {
                           {n(0), n(2), "/in/契約/【添付3】追加.PDF", {t("契約"), t("【添付3】追加.PDF")}},
                           {n(2), n(3), "/in/契約/契約書.pdf", {t("契約"), t("契約書.pdf")}},
                           {n(5), n(1), "/in/契約/【鑑】契約書.pdf", {t("契約"), t("ｶ鑑_契約書.pdf")}},
                           {n(6), n(1), "/in/契約/【添付10】明細.pdf", {t("契約"), t("ﾃ10_明細.pdf")}},
                           {n(7), n(2), "/in/契約/【添付1】図面.pdf", {t("契約"), t("ﾃ1_図面.pdf")}},
                           {n(9), n(4), "/in/契約/【添付2】写真.pdf", {t("契約"), t("ﾃ2_写真.pdf")}},
                           {n(13), n(0), "/in/施工", {t("施工"), Cell{}}},
                           {n(13), n(5), "/in/検査/報告書.pdf", {t("検査"), t("報告書.pdf")}},
                       });
}

pdf::build::Layout eighteen_pages() {
  pdf::build::Layout layout = pdf::build::pages(18);
  // Index 13 is page 14, where the row that starts at 13 puts its two bookmarks.
  layout.pages[13].height = 600;  // the last bookmark's page: its top is the crop-box height
  return layout;
}

TEST(AddBookmarks, ContractExample) {
  pdf::Document doc = pdf::build::make(eighteen_pages());
  doc = m03make_bookmark::add_bookmarks_to_pdf(contract_table(), 2, std::move(doc));
  // The folder title repeated over six rows gives one entry, and the row with count 0 gives none.
  EXPECT_EQ(toc::get_toc(doc),
            (Toc{entry(1, "契約", 1), entry(2, "【添付3】追加.PDF", 1), entry(2, "契約書.pdf", 3),
                 entry(2, "ｶ鑑_契約書.pdf", 6), entry(2, "ﾃ10_明細.pdf", 7), entry(2, "ﾃ1_図面.pdf", 8),
                 entry(2, "ﾃ2_写真.pdf", 10), entry(1, "検査", 14), entry(2, "報告書.pdf", 14)}));
  const std::vector<View> seen = view(doc);
  ASSERT_EQ(seen.size(), 9u);
  EXPECT_EQ(seen[0].where, (std::vector<std::string>{"/XYZ", "72", "805.89", "0"}));
  EXPECT_EQ(seen[8].where, (std::vector<std::string>{"/XYZ", "72", "600", "0"}));  // the newest has offset 0
  EXPECT_FALSE(seen[0].open);
}

TEST(AddBookmarks, SameOutlineAsOneReplacementPerBookmark) {
  // The second table mixes the rules. Row e has no pages, so row f still repeats row d and adds
  // nothing. Row g starts at 99, past the 18 pages. Row h holds no usable title, and row i starts
  // a new top-level bookmark.
  const std::vector<std::pair<table::TreeData, int>> tables = {
      {contract_table(), 2},
      {make_table(3, {{n(0), n(2), "a", {t("P"), t("Q"), t("x.pdf")}},
                      {n(2), n(1), "b", {t("P"), t("Q"), t("y.pdf")}},
                      {n(3), n(1), "c", {t("P"), t("R"), t("x.pdf")}},
                      {n(4), n(1), "d", {t("S"), t("R"), t("x.pdf")}},
                      {n(5), n(0), "e", {t("T")}},
                      {n(5), n(1), "f", {t("S"), t("R"), t("x.pdf")}},
                      {n(99), n(1), "g", {t("U"), t("z.pdf")}},
                      {n(6), n(2), "h", {t("None"), Cell{}, Cell{}}},
                      {n(6), n(2), "i", {t("V.pdf")}}}),
       3},
  };
  for (const auto& [df, N] : tables) {
    SCOPED_TRACE(testing::Message() << "table of " << df.rows.size() << " rows, N = " << N);
    // Both documents are built from the same layout, so a difference can come only from the way
    // the bookmarks were added.
    pdf::Document expected = pdf::build::make(eighteen_pages());
    bookmarks_one_by_one(df, N, expected);
    pdf::Document doc = pdf::build::make(eighteen_pages());
    doc = m03make_bookmark::add_bookmarks_to_pdf(df, N, std::move(doc));
    EXPECT_EQ(toc::get_toc(doc), toc::get_toc(expected));
    EXPECT_EQ(view(doc), view(expected));
  }
}

TEST(AddBookmarks, ThreeLevelExample) {
  const table::TreeData df = make_table(3, {{n(0), n(1), "a", {t("P"), t("Q"), t("x.pdf")}},
                                            {n(1), n(1), "b", {t("P"), t("Q"), t("y.pdf")}},
                                            {n(2), n(1), "c", {t("P"), t("R"), t("x.pdf")}},
                                            {n(3), n(1), "d", {t("S"), t("R"), t("x.pdf")}}});
  pdf::Document doc = m03make_bookmark::add_bookmarks_to_pdf(df, 3, pdf::build::make(pdf::build::pages(4)));
  // Nine entries from four rows: row a adds 3, row b only y.pdf, row c adds R and x.pdf, and row d
  // adds 3 because its top folder is new.
  EXPECT_EQ(toc::get_toc(doc),
            (Toc{entry(1, "P", 1), entry(2, "Q", 1), entry(3, "x.pdf", 1), entry(3, "y.pdf", 2), entry(2, "R", 3),
                 entry(3, "x.pdf", 3), entry(1, "S", 4), entry(2, "R", 4), entry(3, "x.pdf", 4)}));
}

TEST(AddBookmarks, RowsWithoutPagesOrOutsideTheDocumentAddNothing) {
  const table::TreeData empty = make_table(1, {{n(0), n(0), "a", {t("A")}}, {n(0), n(0), "b", {t("B")}}});
  pdf::Document doc = m03make_bookmark::add_bookmarks_to_pdf(empty, 1, pdf::build::make(pdf::build::pages(2)));
  EXPECT_TRUE(toc::get_toc(doc).empty());

  // The document has two pages, so starts 0 and 1 count. Row b starts at 2 and row c has no start.
  // As neither is remembered, the A of row d still repeats the A of row a and gets no second
  // bookmark.
  const table::TreeData beyond = make_table(2, {{n(0), n(1), "a", {t("A"), t("a.pdf")}},
                                                {n(2), n(3), "b", {t("B"), t("b.pdf")}},
                                                {Cell{}, n(1), "c", {t("C"), t("c.pdf")}},
                                                {n(1), n(1), "d", {t("A"), t("d.pdf")}}});
  doc = m03make_bookmark::add_bookmarks_to_pdf(beyond, 2, std::move(doc));
  EXPECT_EQ(toc::get_toc(doc), (Toc{entry(1, "A", 1), entry(2, "a.pdf", 1), entry(2, "d.pdf", 2)}));
}

TEST(AddBookmarks, SharedFolderTextsMissingColumnsAndNone) {
  // 資料 of two folders shares one bookmark; a file named like the one before it gets
  // its own bookmark when its folder's bookmark came in the same row; N beyond the
  // table's columns reads as empty.
  const table::TreeData df = make_table(2, {{n(0), n(1), "a", {t("資料"), t("a.pdf")}},
                                            {n(1), n(1), "b", {t("資料"), t("b.pdf")}},
                                            {n(2), n(1), "c", {t("図"), t("b.pdf")}},
                                            {n(3), n(1), "d", {t("None"), Cell{}}},
                                            {n(4), n(1), "e", {t("図"), t("")}}});
  // Rows d and e add nothing: "None" is no title, 図 is still the remembered top-level title after
  // it, and the empty text is skipped.
  pdf::Document doc = m03make_bookmark::add_bookmarks_to_pdf(df, 4, pdf::build::make(pdf::build::pages(5)));
  EXPECT_EQ(toc::get_toc(doc), (Toc{entry(1, "資料", 1), entry(2, "a.pdf", 1), entry(2, "b.pdf", 2), entry(1, "図", 3),
                                    entry(2, "b.pdf", 3)}));
}

TEST(AddBookmarks, WhatLiesBelowAnUnnamedFolderHangsBelowTheNamedOneAboveIt) {
  // A folder named "12-" reads as the empty text, one named "None" as the word.
  const table::TreeData df = make_table(3, {{n(0), n(1), "a", {t("A"), t("a.pdf")}},
                                            {n(1), n(1), "b", {t("A"), t(""), t("b.pdf")}},
                                            {n(2), n(1), "c", {t(""), t("c.pdf")}},
                                            {n(3), n(1), "d", {t("B"), t("None"), t("d.pdf")}}});
  pdf::Document doc = m03make_bookmark::add_bookmarks_to_pdf(df, 3, pdf::build::make(pdf::build::pages(4)));
  // The levels read back close the gap. In row b the file stands in the third column, but only A
  // above it has a title, so it is read at level 2. In row c nothing above the file has a title,
  // so it is read at level 1.
  EXPECT_EQ(toc::get_toc(doc), (Toc{entry(1, "A", 1), entry(2, "a.pdf", 1), entry(2, "b.pdf", 2), entry(1, "c.pdf", 3),
                                    entry(1, "B", 4), entry(2, "d.pdf", 4)}));

  // A cell without a value at the top level acts like the empty text.
  const table::TreeData first = make_table(2, {{n(0), n(1), "a", {Cell{}, t("a.pdf")}}});
  doc = m03make_bookmark::add_bookmarks_to_pdf(first, 2, pdf::build::make(pdf::build::pages(1)));
  EXPECT_EQ(toc::get_toc(doc), (Toc{entry(1, "a.pdf", 1)}));
}

TEST(AddBookmarks, ManyBookmarksLeaveNoDeadObjects) {
  std::vector<RowCells> rows;
  for (int i = 0; i < 400; ++i) {
    // i / 4 is an integer division, so four rows in a row share a folder: 100 folder titles and
    // 400 file titles make the 500 entries expected below.
    rows.push_back({n(i),
                    n(1),
                    "f",
                    {t(("folder" + std::to_string(i / 4)).c_str()), t(("f" + std::to_string(i) + ".pdf").c_str())}});
  }
  pdf::Document doc = pdf::build::make(pdf::build::pages(400));
  // Measured before the stage runs, on a document built without an outline, so that the growth is
  // the outline's objects alone.
  const int before = pdf::xref_length(doc);
  doc = m03make_bookmark::add_bookmarks_to_pdf(make_table(2, rows), 2, std::move(doc));
  EXPECT_EQ(toc::get_toc(doc).size(), 500u);
  EXPECT_EQ(pdf::xref_length(doc), before + 501);  // the root and one object per bookmark
}

}  // namespace
