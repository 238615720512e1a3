#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <utility>

#include "driver/Tolvaro.hpp"
#include "outline/toc.hpp"
#include "pdf/document.hpp"
#include "tests/support/run_support.hpp"
#include "tests/support/support.hpp"

namespace {

using driver::RunSettings;
using testsupport::TempDir;
namespace fs = std::filesystem;

testsupport::RunOutcome run_with(const RunSettings& settings) {
  return testsupport::run_captured(testsupport::scripted_dialogs(settings));
}

TEST(Run, CancelWhenAPathIsMissing) {
  // The three settings lack both paths, the output path and the input folder in turn.
  for (const RunSettings& settings : {RunSettings{}, RunSettings{std::string("/x"), std::nullopt},
                                      RunSettings{std::nullopt, std::string("/x.pdf")}}) {
    const testsupport::RunOutcome o = run_with(settings);
    EXPECT_EQ(o.status, 1);
    // Comparing the whole list also proves that nothing else was printed before the run stopped.
    EXPECT_EQ(o.out, (std::vector<std::string>{"キャンセルされたため処理を中断します。"}));
    EXPECT_EQ(o.err, "");
  }
}

TEST(Run, MergesAFolderThroughTheTemporaryPdf) {
  TempDir dir;
  testsupport::write_pdf(dir / "in/01-a/x.pdf", pdf::build::pages(2, 300, 400));
  testsupport::write_pdf(dir / "in/02-b/y.pdf", pdf::build::pages(3, 310, 400));
  fs::create_directories(dir / "out");
  const std::string before = testsupport::tree_fingerprint(dir / "in");
  const std::string output = dir / "out/検査用栞付結合データ.pdf";

  const testsupport::RunOutcome o = run_with({dir / "in", output, false, false, 1.0, 1.0});
  EXPECT_EQ(o.status, 0) << o.err;
  ASSERT_GE(o.out.size(), 6u);
  EXPECT_EQ(o.out[0], "選択されたフォルダ: " + (dir / "in"));
  const std::vector<std::string> order = {
      "フォルダーの構造を分析しています。", "ソートを行うためにしおり名の変更を行っています。",
      "PDFファイルを結合しています。",      "一時ファイルを保存しています。",
      "一時ファイルを開いています。",       "最終ファイルを保存しています。",
      "一時ファイルを削除しています。"};
  std::size_t at = 0;
  for (const std::string& line : o.out) {
    if (at < order.size() && line == order[at]) ++at;
  }
  EXPECT_EQ(at, order.size()) << "run lines out of order";

  pdf::Document merged = pdf::Document::open(output);
  ASSERT_EQ(merged.page_count(), 5);
  EXPECT_NEAR(merged.page_rect(0).width(), 300, 1e-3);
  EXPECT_NEAR(merged.page_rect(4).width(), 310, 1e-3);
  EXPECT_FALSE(fs::exists(dir / "out/検査用栞付結合データtemp.PDF"));
  EXPECT_EQ(testsupport::tree_fingerprint(dir / "in"), before);
}

TEST(Run, NoPagesEndsAfterTheTemporarySaveWithNothingWritten) {
  TempDir dir;
  fs::create_directories(dir / "in/empty");
  // The zero-byte PDF is skipped by the merge and the empty folder brings no page, so the merged
  // document has none.
  testsupport::write_file(dir / "in/bad/b.pdf", "");
  const std::string output = dir / "out.pdf";
  const testsupport::RunOutcome o = run_with({dir / "in", output, false, false, 1.0, 1.0});
  EXPECT_EQ(o.status, 1);
  ASSERT_FALSE(o.out.empty());
  // No later stage line follows, which places the failure in the temporary save.
  EXPECT_EQ(o.out.back(), "一時ファイルを保存しています。");
  EXPECT_NE(o.err.find("cannot save with zero pages"), std::string::npos) << o.err;
  EXPECT_FALSE(fs::exists(output));
  EXPECT_FALSE(fs::exists(dir / "outtemp.PDF"));
}

TEST(Run, ErrorsThatNoStageHandlesEndWithStatusOne) {
  TempDir dir;
  testsupport::write_pdf(dir / "in/a.pdf", 1);
  // The output folder does not exist, so the temporary save fails.
  const testsupport::RunOutcome o = run_with({dir / "in", dir / "missing/out.pdf", false, false, 1.0, 1.0});
  EXPECT_EQ(o.status, 1);
  EXPECT_FALSE(o.err.empty());
}

// A password-protected file gives no pages; the files after it keep their
// bookmarks and their own outlines on the right pages, and the run completes.
TEST(Run, PasswordProtectedFileCostsOnlyItself) {
  TempDir dir;
  // If the three locked pages were counted, the bookmark of b.pdf would point to page 4 instead of
  // 1.
  testsupport::write_locked_pdf(dir / "in/a.pdf", 3);
  pdf::build::Layout b = pdf::build::pages(2);
  // The chapter lies on page 2 of b.pdf and stays on page 2, because b.pdf supplies the first
  // merged page.
  b.outline = {{1, "Chapter", 2, ""}};
  testsupport::write_pdf(dir / "in/b.pdf", b);
  const std::string output = dir / "out.pdf";
  const testsupport::RunOutcome o = run_with({dir / "in", output, false, false, 1.0, 1.0});
  ASSERT_EQ(o.status, 0) << o.err;
  pdf::Document merged = pdf::Document::open(output);
  EXPECT_EQ(merged.page_count(), 2);
  const toc::Toc outline = toc::get_toc(merged);
  ASSERT_EQ(outline.size(), 2u);
  EXPECT_EQ(outline[0].title, "b.pdf");
  EXPECT_EQ(outline[0].page, 1);
  EXPECT_EQ(outline[1].title, "Chapter");
  EXPECT_EQ(outline[1].page, 2);
}

TEST(Run, TemporaryPdfPathCutsTheLastFourCharacters) {
  EXPECT_EQ(driver::temp_pdf_path("D:/work/検査用栞付結合データ.pdf"), "D:/work/検査用栞付結合データtemp.PDF");
  // The cut ignores where the extension begins: "report.x" loses "rt.x" and leaves "repo".
  EXPECT_EQ(driver::temp_pdf_path("D:/work/report.x"), "D:/work/repotemp.PDF");
  // Characters, not bytes, are cut.
  EXPECT_EQ(driver::temp_pdf_path("D:/work/報告書類ファイル"), "D:/work/報告書類temp.PDF");
}

// Text that is not UTF-8 keeps its bytes; where it is ill-formed, bytes are cut.
TEST(Run, TemporaryPdfPathKeepsBytesThatAreNotUtf8) {
  const std::pair<std::string, std::string> cases[] = {
      {"/w/out\xff/r.pdf", "/w/out\xff/rtemp.PDF"},
      {"/w/r\xfe\xfd\xfc\xfb", "/w/rtemp.PDF"},
      {"/w/x\xff報告\xfe", "/w/xtemp.PDF"},
      // A sequence cut short is two bytes; a trail byte after a whole one is one.
      {"/w/ab\xe5\xa0", "/w/temp.PDF"},
      {"/w/a\xe5\xa0\xa0\xa0", "/wtemp.PDF"},
      {"\xff", "temp.PDF"},
  };
  for (const auto& [path, temp] : cases) EXPECT_EQ(driver::temp_pdf_path(path), temp) << path;
}

// The output folder's name is not UTF-8 and a folder beside it has the name that
// decoding gives: the run writes and removes in its own folder only, the working
// copy's included.
TEST(Run, OutputFolderNameThatIsNotUtf8) {
  for (const bool conversion : {false, true}) {
    TempDir dir;
    testsupport::write_pdf(dir / "in/a.pdf", 1);
    const std::string out = dir / "out\xff";
    const std::string look_alike = dir / "out\xEF\xBF\xBD";
    fs::create_directories(out);
    testsupport::write_file(look_alike + "/rtemp.PDF", "not the run's");
    testsupport::write_file(look_alike + "/temp_folder/kept.txt", "not the run's");
    const std::string before = testsupport::tree_fingerprint(look_alike);

    const testsupport::RunOutcome o = run_with({dir / "in", out + "/r.pdf", false, conversion, 1.0, 1.0});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(testsupport::entry_names(out), (std::vector<std::string>{"r.pdf"})) << conversion;
    EXPECT_EQ(pdf::Document::open(out + "/r.pdf").page_count(), 1);
    EXPECT_EQ(testsupport::tree_fingerprint(look_alike), before) << conversion;
  }
}

// The input folder is named "temp_folder" and the output file is beside it: the
// working copy would be the input itself. The run ends before the overwrite
// question, and the input stays whole whatever the answers would be.
TEST(Run, AWorkingCopyAtTheInputFolderEndsTheRunBeforeTheQuestion) {
  TempDir dir;
  testsupport::write_pdf(dir / "temp_folder/a.pdf", 1);
  const std::string before = testsupport::tree_fingerprint(dir.path());
  std::vector<std::string> shown;
  const testsupport::RunOutcome o = testsupport::run_captured(testsupport::scripted_dialogs(
      {dir / "temp_folder", dir / "r.pdf", false, true, 1.0, 1.0}, {driver::Answer::Continue}, &shown));
  EXPECT_EQ(o.status, 1);
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(o.err, "エラー: 処理を続けられませんでした: 暫定フォルダ" + (dir / "temp_folder") + "が入力フォルダ" +
                       (dir / "temp_folder") +
                       "と重なるため、処理を中断します。出力ファイルの保存先を変えてください。\n");
  EXPECT_EQ(testsupport::tree_fingerprint(dir.path()), before);
}

// An existing folder at the output path or at the temporary PDF's path is refused
// with the error report, and stays.
TEST(Run, AFolderInPlaceOfAFileIsRefusedAndKept) {
  for (const std::string folder : {"r.pdf", "rtemp.PDF"}) {
    TempDir dir;
    testsupport::write_pdf(dir / "in/a.pdf", 1);
    fs::create_directories(dir / ("out/" + folder));
    const testsupport::RunOutcome o = run_with({dir / "in", dir / "out/r.pdf", false, false, 1.0, 1.0});
    EXPECT_EQ(o.status, 1) << folder;
    EXPECT_NE(o.err.find("Is a directory"), std::string::npos) << o.err;
    EXPECT_TRUE(fs::is_directory(dir / ("out/" + folder))) << folder;
    EXPECT_EQ(testsupport::entry_names(dir / "out").size(), folder == "r.pdf" ? 2u : 1u) << folder;
  }
}

// A disk that fills during the final save: the earlier output stays byte for byte,
// and the run ends with the error report and status 1.
TEST(RunDeathTest, AFailedFinalSaveKeepsTheEarlierOutput) {
  TempDir dir;
  for (const std::string name : {"01-a/x.pdf", "01-a/y.pdf", "02-b/z.pdf", "03-c/w.pdf"}) {
    testsupport::write_pdf(dir / ("in/" + name), 2);
  }
  // A complete run elsewhere tells how large the final file is; the temporary PDF,
  // still without destinations and colours, is smaller.
  fs::create_directories(dir / "whole");
  ASSERT_EQ(run_with({dir / "in", dir / "whole/r.pdf", false, false, 1.0, 1.0}).status, 0);
  const auto final_size = fs::file_size(dir / "whole/r.pdf");

  const std::string output = dir / "out/r.pdf";
  testsupport::write_file(output, "earlier output");
  const driver::Dialogs dialogs = testsupport::scripted_dialogs({dir / "in", output, false, false, 1.0, 1.0});
  EXPECT_EXIT(
      {
        testsupport::limit_file_size(final_size - 1);
        std::_Exit(driver::run_reporting_errors(dialogs));
      },
      testing::ExitedWithCode(1), "File too large");
  EXPECT_EQ(testsupport::read_file(output), "earlier output");
  // The failed run cleans nothing up: the temporary PDF stays, and nothing else.
  EXPECT_EQ(testsupport::entry_names(dir / "out"), (std::vector<std::string>{"r.pdf", "rtemp.PDF"}));
}

}  // namespace
