/*
 * Checks the folder walk that makes the table, using real files and folders built in a temporary
 * directory. Each test lays out a tree, runs m01make_treedata::main on it and compares the
 * returned table and deepest level count with the tree. PDFs give rows, and so do leaf folders
 * without PDFs. Tests of files that cannot be opened start the console capture before the walk,
 * since the walk prints its error lines while it counts pages.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "table/m01make_treedata.hpp"
#include "tests/support/console_capture.hpp"
#include "tests/support/support.hpp"

namespace {

using table::Cell;
using testsupport::TempDir;
namespace fs = std::filesystem;

std::vector<std::string> column_texts(const table::TreeData& df, const std::string& name) {
  std::vector<std::string> out;
  for (std::size_t r = 0; r < df.rows.size(); ++r) {
    const std::string* text = table::text_of(df.at(r, name));
    out.push_back(text != nullptr ? *text : "<none>");
  }
  return out;
}

// A folder's own PDFs come before anything in its sub-folders, and names sort with capitals first:
// "B.PDF", "a.pdf", then "Z", "x". The ending matches in either case, the .docx gives no row, and
// the empty folder "Z" gets a row with 0 pages.
TEST(TreeData, RowsFollowTheSortedWalk) {
  TempDir dir;
  testsupport::write_pdf(dir / "in/a.pdf", 2);
  testsupport::write_pdf(dir / "in/B.PDF", 3);
  testsupport::write_file(dir / "in/c.docx", "not converted");
  testsupport::write_pdf(dir / "in/x/y.pdf", 1);
  fs::create_directories(dir / "in/Z");
  const std::string in = dir / "in";

  testsupport::capture_console();
  auto [df, max_levels] = m01make_treedata::main(in);
  EXPECT_EQ(testsupport::captured_out(), "");

  EXPECT_EQ(df.columns, (std::vector<std::string>{"Page Count", "Full Path", "sortpath", "Level 1", "Level 2"}));
  EXPECT_EQ(max_levels, 2);
  EXPECT_EQ(column_texts(df, "Full Path"),
            (std::vector<std::string>{in + "/B.PDF", in + "/a.pdf", in + "/Z", in + "/x/y.pdf"}));
  // The walk leaves both path columns equal; sortpath differs only once names are rewritten.
  EXPECT_EQ(column_texts(df, "sortpath"), column_texts(df, "Full Path"));
  EXPECT_EQ(column_texts(df, "Level 1"), (std::vector<std::string>{"B.PDF", "a.pdf", "Z", "x"}));
  EXPECT_EQ(column_texts(df, "Level 2"), (std::vector<std::string>{"<none>", "<none>", "<none>", "y.pdf"}));
  const std::vector<Cell> counts = {df.at(0, "Page Count"), df.at(1, "Page Count"), df.at(2, "Page Count"),
                                    df.at(3, "Page Count")};
  EXPECT_EQ(counts, (std::vector<Cell>{std::int64_t{3}, std::int64_t{2}, std::int64_t{0}, std::int64_t{1}}));
  // Missing level cells hold no value, not the empty text.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(df.at(0, "Level 2")));
}

TEST(TreeData, LeafFoldersAndTheInputFolderItself) {
  TempDir dir;
  // A folder whose files include no PDF still counts as a leaf and gets a row.
  testsupport::write_file(dir / "in/only/c.docx", "x");
  testsupport::write_pdf(dir / "in/parent/deep/er/z.pdf", 1);
  testsupport::write_pdf(dir / "in/top.pdf", 1);
  const std::string in = dir / "in";
  auto [df, max_levels] = m01make_treedata::main(in);
  // "parent" and "deep" hold only sub-folders and give no row of their own.
  EXPECT_EQ(column_texts(df, "Full Path"),
            (std::vector<std::string>{in + "/top.pdf", in + "/only", in + "/parent/deep/er/z.pdf"}));
  // Levels count the components below the input folder: parent, deep, er and z.pdf make 4. With
  // the three fixed columns that gives 7.
  EXPECT_EQ(max_levels, 4);
  EXPECT_EQ(df.columns.size(), 7u);

  fs::create_directories(dir / "empty");
  auto [alone, levels] = m01make_treedata::main(dir / "empty");
  ASSERT_EQ(alone.rows.size(), 1u);
  EXPECT_EQ(column_texts(alone, "Full Path"), (std::vector<std::string>{dir / "empty"}));
  // The whole path, split at separators, makes the components: "", "tmp", ...
  const std::string whole = dir / "empty";
  // One component more than there are slashes: "/tmp/t/empty" has 3 slashes and gives "", "tmp",
  // "t" and "empty". The leading slash makes Level 1 an empty text, which is a value and not a
  // missing cell.
  EXPECT_EQ(levels, std::count(whole.begin(), whole.end(), '/') + 1);
  EXPECT_EQ(alone.at(0, "Level 1"), Cell{std::string()});
  EXPECT_EQ(alone.at(0, table::level_column(levels)), Cell{std::string("empty")});
}

TEST(TreeData, BadPdfsKeepTheirRowsWithAConsoleLine) {
  TempDir dir;
  testsupport::write_file(dir / "in/empty.pdf", "");
  testsupport::write_file(dir / "in/junk.pdf", "%PDF-1.7 nothing else of a PDF here");
  fs::create_directories(dir / "in/sub/x.pdf");
  const std::string in = dir / "in";
  testsupport::capture_console();
  auto [df, max_levels] = m01make_treedata::main(in);
  const auto out = testsupport::lines(testsupport::captured_out());
  ASSERT_EQ(df.rows.size(), 3u);
  // One line per row that failed; the size must be asserted before the lines are indexed.
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0], "Error opening " + in + "/empty.pdf: cannot open empty document");
  // rfind with position 0 tests for a prefix, leaving the library's own reason at the end of the
  // message open.
  EXPECT_EQ(out[1].rfind("Error opening " + in + "/junk.pdf: ", 0), 0u) << out[1];
  // A leaf folder named like a PDF is opened as one and fails.
  EXPECT_EQ(out[2], "Error opening " + in + "/sub/x.pdf: '" + in + "/sub/x.pdf' is no file");
  for (std::size_t r = 0; r < 3; ++r) EXPECT_EQ(df.at(r, "Page Count"), Cell{std::int64_t{0}});
}

// No page of a file that needs its password can be merged, so it counts none and
// the files after it keep their first pages.
TEST(TreeData, PasswordProtectedPdfCountsNoPages) {
  TempDir dir;
  testsupport::write_locked_pdf(dir / "in/locked.pdf", 3);
  testsupport::capture_console();
  auto [df, max_levels] = m01make_treedata::main(dir / "in");
  EXPECT_EQ(testsupport::lines(testsupport::captured_out()),
            (std::vector<std::string>{"Error opening " + (dir / "in/locked.pdf") +
                                      ": cannot copy pages of a password-protected document"}));
  EXPECT_EQ(df.at(0, "Page Count"), Cell{std::int64_t{0}});
}

TEST(TreeData, UnreadableFolderGivesNoRow) {
  // Root bypasses permission bits, so the folder would be read and the expected result would not
  // hold.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every folder";
  TempDir dir;
  testsupport::write_pdf(dir / "in/a/1.pdf", 1);
  testsupport::write_pdf(dir / "in/b/2.pdf", 1);
  // Without read permission the folder cannot be listed. It is not taken for an empty leaf folder,
  // and the walk goes on to its sibling "b".
  fs::permissions(dir / "in/a", fs::perms::none);
  auto [df, max_levels] = m01make_treedata::main(dir / "in");
  EXPECT_EQ(column_texts(df, "Full Path"), (std::vector<std::string>{dir / "in/b/2.pdf"}));
}

// Run as an ordinary user by TreeData.UnreadableFolderAsUser. Folders with read but
// no search right: one holds only a sub-folder, which still makes it no leaf folder;
// the PDF of the other keeps its row as a file that cannot be opened.
TEST(TreeData, UnenterableFolderKeepsItsSubFoldersAndPdfRows) {
  if (::geteuid() == 0) GTEST_SKIP() << "root enters every folder";
  TempDir dir;
  testsupport::write_pdf(dir / "in/a/sub/1.pdf", 1);
  testsupport::write_pdf(dir / "in/b/2.pdf", 2);
  testsupport::write_pdf(dir / "in/c/3.pdf", 3);
  // Read permission alone lets the names be listed, but nothing below the folder can be reached.
  // So "a" shows its sub-folder without giving a row, "b" shows a PDF that cannot be opened, and
  // "c" stays open as the comparison.
  for (const char* shut : {"in/a", "in/b"}) {
    fs::permissions(dir / shut, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  }
  testsupport::capture_console();
  auto [df, max_levels] = m01make_treedata::main(dir / "in");
  const auto out = testsupport::lines(testsupport::captured_out());
  EXPECT_EQ(column_texts(df, "Full Path"), (std::vector<std::string>{dir / "in/b/2.pdf", dir / "in/c/3.pdf"}));
  ASSERT_EQ(df.rows.size(), 2u);
  EXPECT_EQ(df.at(0, "Page Count"), Cell{std::int64_t{0}});
  EXPECT_EQ(df.at(1, "Page Count"), Cell{std::int64_t{3}});
  // Only the PDF in "b" is reported; the unreachable "a/sub" passes without a console line.
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].rfind("Error opening " + (dir / "in/b/2.pdf") + ": ", 0), 0u) << out[0];
  EXPECT_NE(out[0].find("Permission denied"), std::string::npos) << out[0];
}

// A missing input folder throws, whereas an existing empty one gives a single row for itself.
// EXPECT_THROW also accepts types derived from std::runtime_error.
TEST(TreeData, NoRowAtAllIsAnError) {
  TempDir dir;
  EXPECT_THROW(m01make_treedata::main(dir / "missing"), std::runtime_error);
}

}  // namespace
