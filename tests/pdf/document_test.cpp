/*
 * Checks how pdf::Document opens, describes and saves files: the kind and text of the error for
 * each sort of bad input, the agreement of rotation and displayed rectangle, and what is refused
 * on an empty or closed document. Inputs are written to a temporary directory or built in memory,
 * and some cases go through both open and open_memory to show that they answer alike.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "pdf/document.hpp"
#include "tests/support/support.hpp"

namespace {

using testsupport::TempDir;

// Gives the error's text if it is an E or derived from it, and otherwise a fixed text, also when
// opening succeeds. One comparison thus checks kind and message together. Exceptions that are not
// a pdf::Error pass through.
template <class E>
std::string open_error(const std::string& path) {
  try {
    pdf::Document::open(path);
  } catch (const pdf::Error& e) {
    if (dynamic_cast<const E*>(&e) != nullptr) return e.what();
  }
  return "<no error of that kind>";
}

TEST(DocumentOpen, ReportsMissingPathNonFileAndEmptyFileAsDistinctErrors) {
  TempDir dir;
  const std::string missing = dir / "missing.pdf";
  EXPECT_EQ(open_error<pdf::NotFoundError>(missing), "no such file: '" + missing + "'");

  // A directory with a file's name exists but cannot be read as one, so it gets an error of its
  // own.
  std::filesystem::create_directories(dir / "x.pdf");
  EXPECT_EQ(open_error<pdf::FileDataError>(dir / "x.pdf"), "'" + (dir / "x.pdf") + "' is no file");

  testsupport::write_file(dir / "empty.pdf", "");
  EXPECT_EQ(open_error<pdf::EmptyFileError>(dir / "empty.pdf"), "cannot open empty document");

  // The not-found error is no FileDataError, and a plain data error is no EmptyFileError.
  EXPECT_EQ(open_error<pdf::FileDataError>(missing), "<no error of that kind>");
  // Not empty, so it has to fail on its content instead of its size.
  testsupport::write_file(dir / "junk.pdf", std::string(300, 'x'));
  EXPECT_NE(open_error<pdf::FileDataError>(dir / "junk.pdf"), "<no error of that kind>");
  EXPECT_EQ(open_error<pdf::EmptyFileError>(dir / "junk.pdf"), "<no error of that kind>");
}

// A page tree that claims far more pages than the file holds objects is damaged
// data: opening it must not size anything by the claim.
TEST(DocumentOpen, RefusesAPageCountBeyondTheObjectsOfTheFile) {
  TempDir dir;
  // One real page and three objects stand against a claimed count of 1111111111. There is no
  // cross-reference table, so the engine has to find the objects by scanning.
  const std::string text =
      "%PDF-1.4\n1 0 obj <</Type/Catalog/Pages 2 0 R>> endobj\n"
      "2 0 obj <</Type/Pages/Kids[3 0 R]/Count 1111111111>> endobj\n"
      "3 0 obj <</Type/Page/Parent 2 0 R/MediaBox[0 0 100 100]>> endobj\n"
      "trailer <</Root 1 0 R/Size 4>>\n%%EOF\n";
  testsupport::write_file(dir / "claims.pdf", text);
  EXPECT_EQ(open_error<pdf::FileDataError>(dir / "claims.pdf"),
            "page tree claims 1111111111 pages, more than the file holds");
  EXPECT_THROW(pdf::Document::open_memory(text), pdf::FileDataError);
}

TEST(DocumentPages, GivesCountDisplayedRectAndRotation) {
  TempDir dir;
  pdf::build::Layout layout;
  // Width and height are those before rotation; the last page, 200 by 100 turned by 270, is
  // therefore shown 100 wide.
  layout.pages = {{595.28, 841.89, 0, "a"}, {595.28, 841.89, 90, "b"}, {842, 595, 180, "c"}, {200, 100, 270, "d"}};
  testsupport::write_pdf(dir / "p.pdf", layout);
  pdf::Document doc = pdf::Document::open(dir / "p.pdf");
  ASSERT_EQ(doc.page_count(), 4);
  EXPECT_EQ(doc.page_rotation(0), 0);
  EXPECT_EQ(doc.page_rotation(1), 90);
  EXPECT_EQ(doc.page_rotation(2), 180);
  EXPECT_EQ(doc.page_rotation(3), 270);
  EXPECT_NEAR(doc.page_rect(0).width(), 595.28, 1e-3);
  EXPECT_NEAR(doc.page_rect(1).width(), 841.89, 1e-3);  // turned: width and height swap
  EXPECT_NEAR(doc.page_rect(1).height(), 595.28, 1e-3);
  EXPECT_NEAR(doc.page_rect(3).width(), 100, 1e-3);
  // An index past the last page throws and is not clamped.
  EXPECT_THROW(doc.page_rect(9), pdf::Error);
}

// A /Rotate that is no multiple of 90 is reduced as the engine reduces it for the
// displayed rectangle, so that the rotation and the rectangle describe one page.
TEST(DocumentPages, OddRotationsAgreeWithTheDisplayedRect) {
  // Each angle goes to the nearest quarter turn, halves upward, and is then brought into 0 to 270:
  // 44 gives 0 but 45 gives 90, 315 goes up to 360 and so to 0, -45 goes up to 0, and -90 becomes
  // 270.
  const std::pair<int, int> cases[] = {{45, 90}, {135, 180}, {225, 270}, {315, 0}, {-45, 0}, {44, 0}, {-90, 270}};
  pdf::build::Layout layout;
  for (const auto& [rotate, shown] : cases) layout.pages.push_back({595, 842, rotate, "r"});
  pdf::Document doc = pdf::build::make(layout);
  // All pages described in one call must match what page_rotation and page_rect say page by page.
  const std::vector<pdf::PageShape> shapes = doc.page_shapes();
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    const auto& [rotate, shown] = cases[i];
    EXPECT_EQ(doc.page_rotation(i), shown) << "/Rotate " << rotate;
    EXPECT_EQ(shapes[i].rotation, shown) << "/Rotate " << rotate;
    // Only 90 and 270 swap the sides, so the width is 842 there and 595 for 0 and 180.
    const bool turned = shown % 180 != 0;
    EXPECT_NEAR(doc.page_rect(i).width(), turned ? 842 : 595, 1e-3) << "/Rotate " << rotate;
    EXPECT_NEAR(shapes[i].rect.width(), turned ? 842 : 595, 1e-3) << "/Rotate " << rotate;
  }
}

TEST(DocumentSave, RefusesZeroPagesAndClosedUseFails) {
  TempDir dir;
  pdf::Document doc = pdf::Document::create();
  try {
    doc.save(dir / "out.pdf");
    FAIL() << "saved a document without pages";
  } catch (const pdf::Error& e) {
    EXPECT_STREQ(e.what(), "cannot save with zero pages");
  }
  // The refusal must not leave a file behind.
  EXPECT_FALSE(std::filesystem::exists(dir / "out.pdf"));
  doc.close();
  // Even a plain query such as the page count throws once the document is closed.
  try {
    doc.page_count();
    FAIL() << "used a closed document";
  } catch (const pdf::Error& e) {
    EXPECT_STREQ(e.what(), "document closed");
  }
  doc.close();  // closing twice is harmless
}

TEST(DocumentSave, WritesAFileThatOpensAgain) {
  TempDir dir;
  pdf::Document doc = pdf::build::make(pdf::build::pages(3));
  doc.save(dir / "out.pdf");
  EXPECT_EQ(pdf::Document::open(dir / "out.pdf").page_count(), 3);
  // Saving to a file leaves the document usable, so it can be saved again to memory.
  const std::string bytes = doc.save_to_memory();
  EXPECT_EQ(pdf::Document::open_memory(bytes).page_count(), 3);
  // Empty bytes give the same kind of error as an empty file.
  EXPECT_THROW(pdf::Document::open_memory(""), pdf::EmptyFileError);
}

}  // namespace
