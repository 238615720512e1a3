/*
 * Checks what a save does to whatever already stands at the target path: an earlier file is
 * replaced whole, a failed write leaves it alone, and a folder is refused. The tests build a
 * document in memory, save it into a temporary folder and read back contents and entry names, so a
 * stray partial file shows up as an extra name.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "pdf/document.hpp"
#include "tests/support/support.hpp"

namespace {

using testsupport::TempDir;
namespace fs = std::filesystem;

TEST(DocumentSave, ReplacesAnEarlierFileWithTheWholeDocument) {
  TempDir dir;
  const std::string path = dir / "out.pdf";
  testsupport::write_file(path, "earlier output");
  pdf::Document doc = pdf::build::make(pdf::build::pages(3));
  doc.save(path);
  // The same bytes as written to memory: the object offsets in the file are right.
  EXPECT_EQ(testsupport::read_file(path), doc.save_to_memory());
  EXPECT_EQ(testsupport::entry_names(dir.path()), (std::vector<std::string>{"out.pdf"}));
}

// A disk that fills during the save: the earlier file stays byte for byte and no
// partial file is left beside it.
TEST(DocumentSaveDeathTest, AFailedWriteLeavesTheEarlierFileAsItWas) {
  TempDir dir;
  const std::string path = dir / "out.pdf";
  testsupport::write_file(path, "earlier output");
  pdf::Document doc = pdf::build::make(pdf::build::pages(40));
  // Measured before the limit is set: half the real size lets part of the file be written but not
  // the whole.
  const std::size_t size = doc.save_to_memory().size();
  // The statement runs in a child process, so the size limit ends with it and the checks below run
  // without one. A save that succeeds exits with 0 and fails the test.
  EXPECT_EXIT(
      {
        testsupport::limit_file_size(size / 2);
        try {
          doc.save(path);
        } catch (const pdf::Error& e) {
          std::fprintf(stderr, "%s\n", e.what());
          std::_Exit(1);
        }
        std::_Exit(0);
      },
      testing::ExitedWithCode(1), "cannot write '.*out.pdf': File too large");
  EXPECT_EQ(testsupport::read_file(path), "earlier output");
  EXPECT_EQ(testsupport::entry_names(dir.path()), (std::vector<std::string>{"out.pdf"}));
}

TEST(DocumentSave, RefusesAFolderAndLeavesItThere) {
  TempDir dir;
  fs::create_directories(dir / "empty.pdf");
  testsupport::write_file(dir / "full.pdf/inside.txt", "kept");
  // A plain remove would delete an empty folder or a link but not a full folder, so all three are
  // tried.
  fs::create_directory_symlink(dir / "empty.pdf", dir / "link.pdf");
  pdf::Document doc = pdf::build::make(pdf::build::pages(1));
  for (const std::string name : {"empty.pdf", "full.pdf", "link.pdf"}) {
    EXPECT_THROW(doc.save(dir / name), fs::filesystem_error) << name;
    EXPECT_TRUE(fs::is_directory(dir / name)) << name;
  }
  EXPECT_EQ(testsupport::read_file(dir / "full.pdf/inside.txt"), "kept");
  EXPECT_EQ(testsupport::entry_names(dir.path()), (std::vector<std::string>{"empty.pdf", "full.pdf", "link.pdf"}));
}

}  // namespace
