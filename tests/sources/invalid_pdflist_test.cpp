/*
 * Builds small folder trees in a temporary directory and checks two listings made from them: the
 * PDFs that cannot be used, each paired with a message, and the plain list of files. The first
 * listing comes back as pairs of path and message in walk order, so one test looks paths up
 * through message_for and another reads by index. Expected paths are plain strings built from the
 * same TempDir, so the path text itself is under test, separators included.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "sources/m41each_file_pathlist.hpp"
#include "sources/m45invalid_pdflist.hpp"
#include "tests/support/support.hpp"

namespace {

using m45invalid_pdflist::find_invalid_pdfs_with_errors;
using testsupport::TempDir;
namespace fs = std::filesystem;

std::string message_for(const m45invalid_pdflist::Invalids& invalids, const std::string& path) {
  for (const auto& [p, m] : invalids) {
    if (p == path) return m;
  }
  return "<none>";
}

TEST(InvalidPdfList, GivesOneMessageOfTheRightKindPerUnusablePdf) {
  TempDir dir;
  testsupport::write_pdf(dir / "in/good.pdf", 2);
  testsupport::write_pdf(dir / "in/sub/UPPER.PDF", 1);
  testsupport::write_file(dir / "in/sub/empty.pdf", "");
  testsupport::write_file(dir / "in/sub/text.Pdf", "just some text, no PDF at all\n");
  testsupport::write_file(dir / "in/sub/notes.pdf.bak", "");
  testsupport::write_file(dir / "in/.pdf", "");
  // A folder named like a PDF is not itself a candidate, but the walk still has to enter it:
  // inside.pdf passes and broken.pdf must be found.
  fs::create_directories(dir / "in/folder.pdf");
  testsupport::write_pdf(dir / "in/folder.pdf/inside.pdf", 1);
  testsupport::write_file(dir / "in/folder.pdf/broken.pdf", "%PDF-1.7\n1 0 obj\n<<");
  fs::create_symlink(dir / "nowhere.pdf", dir / "in/dangling.pdf");
  // A PDF that opens and has no pages passes.
  testsupport::write_file(dir / "in/nopages.pdf",
                          "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
                          "2 0 obj<</Type/Pages/Kids[]/Count 0>>endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n");

  const auto invalids = find_invalid_pdfs_with_errors(dir / "in");
  // Five are unusable: empty.pdf, .pdf, dangling.pdf, text.Pdf and broken.pdf. UPPER.PDF opens,
  // and notes.pdf.bak is left alone because its name does not end in .pdf.
  EXPECT_EQ(invalids.size(), 5u);
  EXPECT_EQ(message_for(invalids, dir / "in/sub/empty.pdf"), "File size is 0");
  EXPECT_EQ(message_for(invalids, dir / "in/.pdf"), "File size is 0");
  EXPECT_EQ(message_for(invalids, dir / "in/dangling.pdf"), "Not a file");
  // rfind with position 0 matches only at the very start, so this is a starts-with test; the
  // wording after the prefix is left open.
  EXPECT_EQ(message_for(invalids, dir / "in/sub/text.Pdf").rfind("FileDataError: ", 0), 0u)
      << message_for(invalids, dir / "in/sub/text.Pdf");
  const std::string broken = message_for(invalids, dir / "in/folder.pdf/broken.pdf");
  EXPECT_TRUE(broken.rfind("FileDataError: ", 0) == 0 || broken.rfind("Other error: ", 0) == 0) << broken;
  EXPECT_EQ(message_for(invalids, dir / "in/folder.pdf"), "<none>");
}

TEST(InvalidPdfList, KeepsListingOrderWithTopFilesFirst) {
  TempDir dir;
  fs::create_directories(dir / "in/a");
  testsupport::write_file(dir / "in/a/0.pdf", "");
  testsupport::write_file(dir / "in/z.pdf", "");
  testsupport::write_file(dir / "in/a/b/1.pdf", "");
  const auto invalids = find_invalid_pdfs_with_errors(dir / "in/");
  ASSERT_EQ(invalids.size(), 3u);
  // The top folder's PDF comes first although its name sorts last; the path keeps
  // the given top folder text and adds one separator below it.
  EXPECT_EQ(invalids[0].first, dir / "in/z.pdf");
  EXPECT_EQ(invalids[1].first, dir / "in/a/0.pdf");
  EXPECT_EQ(invalids[2].first, dir / "in/a/b/1.pdf");
}

TEST(InvalidPdfList, EmptyForGoodTreesAndMissingFolders) {
  TempDir dir;
  testsupport::write_pdf(dir / "in/a.pdf", 1);
  testsupport::write_file(dir / "in/readme.txt", "");
  EXPECT_TRUE(find_invalid_pdfs_with_errors(dir / "in").empty());
  EXPECT_TRUE(find_invalid_pdfs_with_errors(dir / "missing").empty());
}

TEST(FileList, ListsEveryFileInWalkOrderWithoutFolders) {
  TempDir dir;
  testsupport::write_file(dir / "top/x.docx", "");
  testsupport::write_file(dir / "top/.hidden", "");
  testsupport::write_file(dir / "top/s1/a.pdf", "");
  testsupport::write_file(dir / "top/s1/deeper/b.txt", "");
  testsupport::write_file(dir / "top/s2/c", "");
  fs::create_directories(dir / "top/empty");
  fs::create_directory_symlink(dir / "top/s1", dir / "top/link_to_s1");
  fs::create_symlink(dir / "top/x.docx", dir / "top/link_to_x");

  const std::vector<std::string> files = m41each_file_pathlist::list_all_files(dir / "top");
  std::vector<std::string> sorted = files;
  std::sort(sorted.begin(), sorted.end());
  // link_to_x is listed under its own name because it leads to a file. link_to_s1 leads to a
  // folder and is neither listed nor entered, or the files of s1 would show up twice.
  EXPECT_EQ(sorted, (std::vector<std::string>{dir / "top/.hidden", dir / "top/link_to_x", dir / "top/s1/a.pdf",
                                              dir / "top/s1/deeper/b.txt", dir / "top/s2/c", dir / "top/x.docx"}));
  auto at = [&](const std::string& p) { return std::find(files.begin(), files.end(), p) - files.begin(); };
  // The top folder's files first; all of one sub-folder's tree before the next.
  EXPECT_LT(at(dir / "top/x.docx"), at(dir / "top/s1/a.pdf"));
  EXPECT_LT(at(dir / "top/.hidden"), at(dir / "top/s2/c"));
  // s1 and s2 may come in either order, so only adjacency is checked: s2/c between the two would
  // make the distance 2.
  EXPECT_EQ(std::abs(at(dir / "top/s1/a.pdf") - at(dir / "top/s1/deeper/b.txt")), 1);
  EXPECT_TRUE(m41each_file_pathlist::list_all_files(dir / "missing").empty());
}

}  // namespace
