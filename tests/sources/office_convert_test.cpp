/*
 * Converts Office files inside the test process and compares the printed lines, page counts,
 * bookmarks and remaining files with exact expectations. A typical test copies samples into a
 * scratch folder, converts them through a helper that captures the console, then reopens the PDF
 * written beside the copy. The fixture points TMPDIR at a second scratch folder before each of its
 * tests, so that leftover pieces can be looked for there, and afterwards checks that no office of
 * this process still runs. Other tests cover refused names, the automation layer by itself and a
 * hidden office, and one runs the whole merge.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "driver/Tolvaro.hpp"
#include "outline/toc.hpp"
#include "pdf/document.hpp"
#include "platform/office/automation.hpp"
#include "sources/m40office2pdf.hpp"
#include "tests/sources/office_processes.hpp"
#include "tests/support/console_capture.hpp"
#include "tests/support/support.hpp"

namespace {

using m40office2pdf::convert_to_pdf;
using testsupport::TempDir;
namespace fs = std::filesystem;

// The build has to define the macro as a string. Samples are copied out of this folder before
// conversion, because a PDF is written beside its source.
const std::string data_dir = TOLVARO_SOURCES_TEST_DATA;

// The capture has to begin before the conversion, or its lines would be missed. Comparing the
// whole vector also catches an additional or missing line.
std::vector<std::string> converted(const std::string& path) {
  testsupport::capture_console();
  convert_to_pdf(path);
  return testsupport::lines(testsupport::captured_out());
}

// Counts pages in the file on disk, since the completion line is printed even when no PDF was
// written.
int pages_of(const std::string& path) { return pdf::Document::open(path).page_count(); }

toc::Toc outline_of(const std::string& path) { return toc::get_toc(pdf::Document::open(path)); }

// Expected bookmarks differ in title and page alone; pages count from 1.
toc::TocEntry entry(const std::string& title, int page) { return {1, title, page, {}}; }

// Sources and PDFs live in dir, temporary pieces in tmp. Keeping them apart lets leftovers()
// report any file in tmp as a remnant.
class OfficeConversion : public testing::Test {
 protected:
  void SetUp() override {
    // Pieces of workbooks go into a private folder inside the temporary directory.
    ::setenv("TMPDIR", tmp.path().c_str(), 1);
  }
  // A conversion has to end its own office, so none may remain once the test body is over.
  void TearDown() override { EXPECT_EQ(testsupport::offices_of(::getpid()), std::vector<pid_t>{}); }

  // Every entry that the conversions left in the temporary directory.
  std::vector<std::string> leftovers() {
    std::vector<std::string> found;
    for (const auto& e : fs::recursive_directory_iterator(tmp.path())) {
      // Directories themselves are not listed, but the walk is recursive, so a file inside one is.
      if (!e.is_directory()) found.push_back(e.path().string());
    }
    return found;
  }

  TempDir tmp;
  TempDir dir;
};

// The extension is matched whatever its case, and the rest of the name is kept: Report.DOCX gives
// Report.pdf. The second file does the same for a name outside ASCII.
TEST_F(OfficeConversion, WordAndPowerPointWritePdfsBesideTheirSources) {
  fs::copy_file(data_dir + "/report.docx", dir / "Report.DOCX");
  fs::copy_file(data_dir + "/slides.pptx", dir / "スライド.pptx");
  EXPECT_EQ(converted(dir / "Report.DOCX"), (std::vector<std::string>{"変換が完了しました: " + (dir / "Report.pdf")}));
  EXPECT_EQ(pages_of(dir / "Report.pdf"), 2);
  EXPECT_EQ(converted(dir / "スライド.pptx"),
            (std::vector<std::string>{"変換が完了しました: " + (dir / "スライド.pdf")}));
  EXPECT_EQ(pages_of(dir / "スライド.pdf"), 3);
}

// A folder name that is not UTF-8, beside the folder that decoding it would name:
// the office reads and writes in the folder given, and leaves the other alone.
TEST_F(OfficeConversion, FolderNameThatIsNotUtf8KeepsItsBytes) {
  const std::string folder = dir / "out\xff";
  // The byte FF cannot occur in UTF-8. A lossy decoder replaces it with U+FFFD, which is EF BF BD
  // in UTF-8, so this is the folder a round trip through text would reach.
  const std::string look_alike = dir / "out\xEF\xBF\xBD";
  fs::create_directories(folder);
  fs::copy_file(data_dir + "/report.docx", folder + "/r.docx");
  // The decoy has the same file name, so a conversion that strays here finds a file to read, and a
  // PDF written here changes the fingerprint.
  testsupport::write_file(look_alike + "/r.docx", "not the run's");
  const std::string before = testsupport::tree_fingerprint(look_alike);
  converted(folder + "/r.docx");
  EXPECT_EQ(pages_of(folder + "/r.pdf"), 2);
  EXPECT_EQ(testsupport::tree_fingerprint(look_alike), before);
}

TEST_F(OfficeConversion, WorkbookBecomesOnePdfWithOneBookmarkPerSheet) {
  fs::copy_file(data_dir + "/book.xlsx", dir / "book.XLSX");
  EXPECT_EQ(converted(dir / "book.XLSX"), (std::vector<std::string>{"変換が完了しました: " + (dir / "book.pdf")}));
  // Cover one page, Data two, Notes and 売上 one each.
  EXPECT_EQ(pages_of(dir / "book.pdf"), 5);
  // Each bookmark points at the first page of its sheet: Cover takes page 1, Data pages 2 and 3,
  // so Notes starts at 4 and 売上 at 5.
  EXPECT_EQ(outline_of(dir / "book.pdf"),
            (toc::Toc{entry("Cover", 1), entry("Data", 2), entry("Notes", 4), entry("売上", 5)}));
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

TEST_F(OfficeConversion, SheetsThatFailToExportAreLeftOutAndNoSheetMeansNoPdf) {
  fs::copy_file(data_dir + "/failing.xlsx", dir / "failing.xlsx");
  EXPECT_EQ(converted(dir / "failing.xlsx"),
            (std::vector<std::string>{"エクスポート失敗: Data, エラー: the sheet has nothing to print",
                                      "変換が完了しました: " + (dir / "failing.pdf")}));
  // Data adds no pages, so Notes follows Cover directly on page 2: bookmark pages count what was
  // really merged, not the sheets of the workbook.
  EXPECT_EQ(outline_of(dir / "failing.pdf"), (toc::Toc{entry("Cover", 1), entry("Notes", 2)}));
  EXPECT_EQ(leftovers(), std::vector<std::string>{});

  fs::copy_file(data_dir + "/blank.xlsx", dir / "blank.xlsx");
  // With its one sheet left out there is nothing to merge, and the save itself fails. The
  // completion line still follows, which is why the missing file is checked separately.
  EXPECT_EQ(converted(dir / "blank.xlsx"),
            (std::vector<std::string>{"エクスポート失敗: Sheet1, エラー: the sheet has nothing to print",
                                      "Excel変換エラー: cannot save with zero pages",
                                      "変換が完了しました: " + (dir / "blank.pdf")}));
  EXPECT_FALSE(fs::exists(dir / "blank.pdf"));
}

TEST_F(OfficeConversion, ProtectedWorkbooksAndBlankFormsExportLikeAnyOtherWorkbook) {
  // The structure is protected by a password: no sheet can be shown or hidden.
  fs::copy_file(data_dir + "/protected.xls", dir / "protected.xls");
  // Secret is hidden and cannot be shown for its export, so it is reported and skipped while the
  // visible sheets go on.
  EXPECT_EQ(converted(dir / "protected.xls"),
            (std::vector<std::string>{
                "エクスポート失敗: Secret, エラー: the sheet is hidden and the workbook's structure is protected",
                "変換が完了しました: " + (dir / "protected.pdf")}));
  // Data prints its print range alone.
  EXPECT_EQ(outline_of(dir / "protected.pdf"), (toc::Toc{entry("Cover", 1), entry("Data", 2)}));
  EXPECT_EQ(pages_of(dir / "protected.pdf"), 2);

  // A form of empty bordered boxes prints, as the office prints it.
  fs::copy_file(data_dir + "/form.xlsx", dir / "form.xlsx");
  // Borders count as something to print even when no cell has text, while the sheet Empty is
  // reported and dropped. The form therefore lands on page 2, straight after Cover.
  EXPECT_EQ(converted(dir / "form.xlsx"),
            (std::vector<std::string>{"エクスポート失敗: Empty, エラー: the sheet has nothing to print",
                                      "変換が完了しました: " + (dir / "form.pdf")}));
  EXPECT_EQ(outline_of(dir / "form.pdf"), (toc::Toc{entry("Cover", 1), entry("記入用紙", 2)}));
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

TEST_F(OfficeConversion, ARelativeTemporaryDirectoryIsMadeAbsoluteAndAnUnusableOneFallsBackWithOneWarning) {
  fs::copy_file(data_dir + "/report.docx", dir / "report.docx");
  // The working directory belongs to the whole process, so it is kept here and put back before
  // anything else depends on it. "rel" names the folder in dir only while dir is current.
  const fs::path before = fs::current_path();
  fs::create_directories(dir / "rel");
  fs::current_path(dir.path());
  ::setenv("TMPDIR", "rel", 1);
  // EXPECT carries on after a mismatch, so the next line still restores the working directory.
  EXPECT_EQ(converted(dir / "report.docx"), std::vector<std::string>{"変換が完了しました: " + (dir / "report.pdf")});
  fs::current_path(before);
  EXPECT_EQ(pages_of(dir / "report.pdf"), 2);
  EXPECT_TRUE(fs::is_empty(dir / "rel"));

  const std::string missing = dir / "missing/tmp";
  ::setenv("TMPDIR", missing.c_str(), 1);
  // Without this removal the page count below could come from the first conversion's PDF.
  fs::remove(dir / "report.pdf");
  EXPECT_EQ(converted(dir / "report.docx"),
            (std::vector<std::string>{"警告: 一時フォルダ " + missing + " を使用できないため、/tmp を使用します。",
                                      "変換が完了しました: " + (dir / "report.pdf")}));
  EXPECT_EQ(pages_of(dir / "report.pdf"), 2);
  // The same unusable setting is warned about once: the second conversion prints its completion
  // line alone.
  EXPECT_EQ(converted(dir / "report.docx"), std::vector<std::string>{"変換が完了しました: " + (dir / "report.pdf")});
  // The fallback must not create the folder that the setting names.
  EXPECT_FALSE(fs::exists(dir / "missing"));
}

TEST_F(OfficeConversion, FilesTheApplicationCannotReadGiveTheConverterErrorAndNoPdf) {
  testsupport::write_file(dir / "random.docx", std::string("\x13\x37 not a document at all \x01\x02", 32));
  testsupport::write_file(dir / "empty.doc", "");
  // A workbook under a Word name is no Word document.
  fs::copy_file(data_dir + "/book.xlsx", dir / "sheet.docx");
  // A .pptx is a ZIP archive with its directory at the end, which the cut removes.
  testsupport::write_file(dir / "truncated.pptx", testsupport::read_file(data_dir + "/slides.pptx").substr(0, 4000));
  for (const std::string name : {"random.docx", "empty.doc", "sheet.docx", "truncated.pptx"}) {
    const std::vector<std::string> out = converted(dir / name);
    ASSERT_EQ(out.size(), 2u) << name;
    // The application follows from the extension, not from the content, so the workbook named
    // sheet.docx gives Word's error.
    const std::string prefix = name == "truncated.pptx" ? "PowerPoint変換エラー: " : "Word変換エラー: ";
    // rfind with position 0 matches at the start alone, so this is a test for a prefix. The size
    // check after it demands a message behind the prefix.
    EXPECT_EQ(out[0].rfind(prefix, 0), 0u) << out[0];
    EXPECT_GT(out[0].size(), prefix.size()) << name;
    const std::string pdf = dir / (name.substr(0, name.find('.')) + ".pdf");
    EXPECT_EQ(out[1], "変換が完了しました: " + pdf);
    EXPECT_FALSE(fs::exists(pdf)) << pdf;
  }
}

TEST_F(OfficeConversion, DocumentAndWorkbookOfOneNameWriteTheSamePdfTheLaterWins) {
  fs::copy_file(data_dir + "/report.docx", dir / "a.docx");
  fs::copy_file(data_dir + "/book.xlsx", dir / "a.xlsx");
  // The target goes from plain text to 2 pages to 5, so each conversion replaces whatever file has
  // that name.
  testsupport::write_file(dir / "a.pdf", "an old file of that name");
  converted(dir / "a.docx");
  EXPECT_EQ(pages_of(dir / "a.pdf"), 2);
  converted(dir / "a.xlsx");
  EXPECT_EQ(pages_of(dir / "a.pdf"), 5);
}

TEST(OfficeFiles, NonOfficeFilesAndMissingPathsAreNotConverted) {
  TempDir dir;
  const std::string unsupported = "対応していないファイル形式です。（対応形式: .doc, .docx, .xls, .xlsx, .ppt, .pptx）";
  // The last extension decides, so a.docx.bak is refused. A name such as .docx is all stem to
  // std::filesystem and has no extension.
  for (const std::string name : {"x.pdf", "notes.txt", "noext", ".docx", "a.docx.bak"}) {
    testsupport::write_file(dir / name, "x");
    EXPECT_EQ(converted(dir / name), std::vector<std::string>{unsupported}) << name;
  }
  EXPECT_EQ(converted(dir / "missing.docx"), std::vector<std::string>{"指定されたファイルが存在しません。"});
  // A folder is answered like a missing path, even with a supported extension.
  fs::create_directories(dir / "folder.docx");
  EXPECT_EQ(converted(dir / "folder.docx"), std::vector<std::string>{"指定されたファイルが存在しません。"});
  // Five refused files and one folder make 6 entries, so nothing was written beside them.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 6);
}

// Creating an application and uninitialising both throw until initialize() has run; the last line
// pairs with that call.
TEST(Automation, CallsNeedInitialisationAndKnownNames) {
  EXPECT_THROW(office::application("Word.Application", office::Instance::New), office::Error);
  EXPECT_THROW(office::uninitialize(), office::Error);
  office::initialize();
  // EXPECT_THROW would check the type alone; catching by hand lets the message be compared.
  try {
    office::application("Visio.Application", office::Instance::New);
    ADD_FAILURE() << "an unknown identifier was accepted";
  } catch (const office::Error& e) {
    EXPECT_EQ(std::string(e.what()), "Invalid class string: Visio.Application");
  }
  EXPECT_THROW(office::Object().get("Documents"), office::Error);
  office::uninitialize();
}

TEST(Automation, ValuesTellTheirKind) {
  using Kind = office::Value::Kind;
  // The text literal is the delicate case: a const char pointer converts to bool by a built-in
  // conversion, which overload resolution prefers to building a std::string.
  const std::vector<std::pair<office::Value, Kind>> cases = {
      {office::Value(), Kind::Empty},  {true, Kind::Bool}, {17, Kind::Int}, {2.5, Kind::Double}, {"text", Kind::String},
      {office::Object(), Kind::Object}};
  for (const auto& [value, kind] : cases) EXPECT_EQ(value.kind(), kind) << static_cast<int>(kind);
}

// Run with the office program hidden (see CMakeLists.txt): every Office file gives
// its converter's error line, then the completion line.
TEST(WithoutOffice, EveryOfficeFileGivesItsConverterErrorAndTheCompletionLine) {
  // The variable's presence counts, not its value.
  if (std::getenv("TOLVARO_TEST_OFFICE_HIDDEN") == nullptr) GTEST_SKIP() << "runs with the office hidden only";
  TempDir dir;
  const std::vector<std::pair<std::string, std::string>> files = {
      {"w.docx", "Word変換エラー: "}, {"e.xls", "Excel変換エラー: "}, {"p.PPT", "PowerPoint変換エラー: "}};
  for (const auto& [name, prefix] : files) {
    SCOPED_TRACE(name);
    // One document serves under all three names, because the expected prefix depends on the
    // extension alone.
    fs::copy_file(data_dir + "/report.docx", dir / name);
    const std::vector<std::string> out = converted(dir / name);
    ASSERT_EQ(out.size(), 2u) << name;
    EXPECT_EQ(out[0].rfind(prefix, 0), 0u) << out[0];
    EXPECT_EQ(out[1], "変換が完了しました: " + (dir / (name.substr(0, 1) + ".pdf")));
  }
}

TEST_F(OfficeConversion, RunWithConversionMergesOfficeFilesAndPdfsAndRemovesTheCopy) {
  // The comma operator creates the folder first and then yields the target path, so the folder
  // exists when copy_file runs.
  fs::copy_file(data_dir + "/report.docx",
                (fs::create_directories(dir / "in/01_文書"), dir / "in/01_文書/report.docx"));
  fs::copy_file(data_dir + "/book.xlsx", (fs::create_directories(dir / "in/02_表"), dir / "in/02_表/book.xlsx"));
  fs::copy_file(data_dir + "/slides.pptx",
                (fs::create_directories(dir / "in/03_発表"), dir / "in/03_発表/slides.pptx"));
  testsupport::write_pdf(dir / "in/04_図面/plan.pdf", 2);
  fs::create_directories(dir / "out");
  // The merge works on a copy under out, so the input tree must have the same fingerprint
  // afterwards.
  const std::string before = testsupport::tree_fingerprint(dir / "in");
  const std::string output = dir / "out/result.pdf";

  std::vector<std::string> shown;
  testsupport::capture_console();
  const int status =
      driver::run(testsupport::scripted_dialogs({dir / "in", output, false, true, 1.0, 1.0}, {}, &shown));
  const std::vector<std::string> out = testsupport::lines(testsupport::captured_out());
  EXPECT_EQ(status, 0);
  const std::string temp = dir / "out/temp_folder";
  // Exactly one message is shown, the question before temp_folder is deleted; the folder must then
  // be gone.
  EXPECT_EQ(shown, (std::vector<std::string>{temp + "を削除しますよ。\n本当にいいですか。"}));
  EXPECT_NE(std::find(out.begin(), out.end(), "PDF変換処理が完了しました。"), out.end());
  EXPECT_NE(std::find(out.begin(), out.end(), "✅ すべてのPDFファイルは正常に読み込めます。"), out.end());
  EXPECT_FALSE(fs::exists(temp));
  EXPECT_EQ(testsupport::tree_fingerprint(dir / "in"), before);
  // 2 pages of the document, 5 of the workbook, 3 slides and the 2-page plan.
  EXPECT_EQ(pages_of(output), 12);
  // Once the run adds bookmarks, the workbook's sheet bookmarks come along below
  // its file bookmark.
  if (std::find(out.begin(), out.end(), "しおりを追加しています。") != out.end()) {
    bool has_sheet = false;
    // Matches by title alone, so the bookmark's level and page in the merged file are left open.
    for (const toc::TocEntry& e : outline_of(output)) has_sheet = has_sheet || e.title == "売上";
    EXPECT_TRUE(has_sheet);
  }
}

}  // namespace
