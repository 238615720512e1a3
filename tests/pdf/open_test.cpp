// How a file is opened: small files read whole, large ones in blocks, and the
// remembered outcome of opening and counting a file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "pdf/counted_file.hpp"
#include "pdf/document.hpp"
#include "tests/support/support.hpp"

namespace {

using testsupport::TempDir;

// What `f()` returns, or the kind and text of the error it throws.
template <class F>
std::string described(F&& f) {
  try {
    return f();
  } catch (const pdf::EmptyFileError& e) {
    return std::string("EmptyFileError: ") + e.what();
  } catch (const pdf::FileDataError& e) {
    return std::string("FileDataError: ") + e.what();
  } catch (const pdf::NotFoundError& e) {
    return std::string("NotFoundError: ") + e.what();
  } catch (const pdf::Error& e) {
    return std::string("Error: ") + e.what();
  }
}

// What opening gives: the page count and the whole document as the engine saves it
// again (every object read back), or the error.
std::string outcome(const std::function<pdf::Document()>& open) {
  return described([&] {
    pdf::Document doc = open();
    return "pages " + std::to_string(doc.page_count()) + "\n" + doc.save_to_memory();
  });
}

pdf::build::Layout layout_of(int pages, std::size_t image_bytes) {
  pdf::build::Layout layout = pdf::build::pages(pages);
  layout.shared_image_bytes = image_bytes;
  layout.text_lines = 20;
  layout.outline = {{1, "a", 1, ""}, {2, "b", pages, ""}};
  return layout;
}

// Whether a file is read whole or in blocks, with seeks inside and beyond the block
// held, the engine must see the same bytes: intact, cut short (repaired) or with
// junk in front.
TEST(DocumentOpen, AFileGivesWhatItsBytesGiveFromMemory) {
  TempDir dir;
  const struct {
    const char* name;
    std::size_t image_bytes;  // 0: a few KB, read whole; 1.5 MB: read in blocks
  } sizes[] = {{"small", 0}, {"large", 1500000}};
  for (const auto& size : sizes) {
    const std::string intact = pdf::build::make(layout_of(30, size.image_bytes)).save_to_memory();
    ASSERT_EQ(intact.size() > (std::size_t{1} << 20), size.image_bytes > 0) << size.name;
    const struct {
      const char* name;
      std::string bytes;
    } variants[] = {
        {"intact", intact},
        {"cut short", intact.substr(0, intact.size() * 2 / 3)},
        {"junk in front", std::string(5000, 'x') + intact},
    };
    for (const auto& variant : variants) {
      const std::string& bytes = variant.bytes;
      const std::string path = dir / (std::string(size.name) + ".pdf");
      testsupport::write_file(path, bytes);
      const std::string from_memory = outcome([&] { return pdf::Document::open_memory(bytes); });
      EXPECT_EQ(outcome([&] { return pdf::Document::open(path); }), from_memory) << size.name << ", " << variant.name;
      if (bytes == intact) {
        EXPECT_EQ(from_memory.rfind("pages 30\n", 0), 0u) << size.name;
      }
    }
  }
}

// A named pipe is no file: refused at once, never waited on for a writer.
TEST(DocumentOpen, RefusesANamedPipeWithoutWaiting) {
  TempDir dir;
  const std::string fifo = dir / "pipe.pdf";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(outcome([&] { return pdf::Document::open(fifo); }), "FileDataError: '" + fifo + "' is no file");
}

// What open_counted gives for `path`.
std::string counted(const std::string& path) {
  return described([&] {
    const pdf::CountedFile file = pdf::open_counted(path);
    if (file.needs_password()) return std::string("needs a password");
    return "counts " + std::to_string(file.page_count());
  });
}

// Each change of a file is seen, also one right after the last count, when the
// file's times may not have moved.
TEST(OpenCounted, SeesEveryChangeOfAFile) {
  TempDir dir;
  const std::string path = dir / "a.pdf";
  testsupport::write_pdf(path, 2);
  EXPECT_EQ(counted(path), "counts 2");
  testsupport::write_pdf(path, 3);
  EXPECT_EQ(counted(path), "counts 3");
  testsupport::write_file(path, std::string(300, 'x'));
  const std::string junk_error = counted(path);
  EXPECT_EQ(junk_error, outcome([&] { return pdf::Document::open(path); }));
  EXPECT_EQ(junk_error.rfind("FileDataError: ", 0), 0u);
  testsupport::write_locked_pdf(path, 1);
  EXPECT_EQ(counted(path), "needs a password");
  std::filesystem::remove(path);
  EXPECT_EQ(counted(path), "NotFoundError: no such file: '" + path + "'");
}

// A file left alone long enough is taken from memory; a change after that is
// still seen.
TEST(OpenCounted, ASettledFileIsOpenedAnewOnceItChanges) {
  TempDir dir;
  const std::string good = dir / "good.pdf";
  const std::string junk = dir / "junk.pdf";
  testsupport::write_pdf(good, 2);
  testsupport::write_file(junk, std::string(300, 'x'));
  const std::string junk_error = counted(junk);
  std::this_thread::sleep_for(std::chrono::milliseconds(3200));
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(counted(good), "counts 2") << round;
    EXPECT_EQ(counted(junk), junk_error) << round;
  }
  testsupport::write_pdf(good, 5);
  EXPECT_EQ(counted(good), "counts 5");
  std::filesystem::remove(junk);
  EXPECT_EQ(counted(junk), "NotFoundError: no such file: '" + junk + "'");
}

}  // namespace
