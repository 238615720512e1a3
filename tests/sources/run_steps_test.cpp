/*
 * Runs the whole program with scripted answers and checks its exit status, message windows,
 * console lines and the files it leaves. A test builds its input in a temporary folder, and
 * run_with plays the answers and returns the outcome. Runs within one test share that folder, so a
 * later run starts from what the earlier one left behind.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "driver/Tolvaro.hpp"
#include "tests/support/run_support.hpp"
#include "tests/support/support.hpp"

namespace {

using driver::Answer;
using driver::RunSettings;
using testsupport::TempDir;
namespace fs = std::filesystem;

struct Outcome : testsupport::RunOutcome {
  std::vector<std::string> shown;  // the message window's texts, in order
};

Outcome run_with(const RunSettings& settings, std::vector<Answer> answers = {}) {
  Outcome o;
  // Assigning through the base fills status, out and err and leaves `shown` alone, which the
  // message window has been filling through the pointer during the run.
  static_cast<testsupport::RunOutcome&>(o) =
      testsupport::run_captured(testsupport::scripted_dialogs(settings, std::move(answers), &o.shown));
  return o;
}

using testsupport::has_line;

TEST(RunReport, ListsEveryUnusablePdfInOneWindowAndQuitEndsBeforeAnyOutput) {
  TempDir dir;
  testsupport::write_pdf(dir / "in/good.pdf", 1);
  testsupport::write_file(dir / "in/a/empty.pdf", "");
  testsupport::write_file(dir / "in/b/text.pdf", "plain text");
  fs::create_directories(dir / "in/c");
  fs::create_symlink(dir / "gone.pdf", dir / "in/c/dangling.pdf");
  const std::string output = dir / "out.pdf";

  const Outcome quit = run_with({dir / "in", output, false, false, 1.0, 1.0}, {Answer::Quit});
  EXPECT_EQ(quit.status, 1);
  // Fatal on purpose: shown[0] below needs the entry.
  ASSERT_EQ(quit.shown.size(), 1u);
  const std::string& report = quit.shown[0];
  EXPECT_EQ(report.rfind("❌ 問題のあるPDFファイル一覧:\n", 0), 0u) << report;
  EXPECT_NE(report.find(" - " + (dir / "in/a/empty.pdf") + " → File size is 0\n"), std::string::npos);
  EXPECT_NE(report.find(" - " + (dir / "in/c/dangling.pdf") + " → Not a file\n"), std::string::npos);
  // The reason after "FileDataError: " is left open; the other two reasons are compared in full.
  EXPECT_NE(report.find(" - " + (dir / "in/b/text.pdf") + " → FileDataError: "), std::string::npos);
  // Five lines: the heading, one for each of the three unusable files and the advice. good.pdf
  // gets none.
  EXPECT_EQ(testsupport::lines(report).size(), 5u);
  const std::string advice = "問題のあるファイルを削除してからやり直してください。";
  EXPECT_EQ(report.substr(report.size() - advice.size()), advice);
  // This line belongs to the step after the report, so its absence shows that the run stopped at
  // the window.
  EXPECT_FALSE(has_line(quit.out, "フォルダーの構造を分析しています。"));
  EXPECT_FALSE(fs::exists(output));
  EXPECT_FALSE(fs::exists(dir / "outtemp.PDF"));

  // A window closed with Answer::None counts as going on, so the same three bad files no longer
  // prevent an output.
  for (Answer go : {Answer::Continue, Answer::None}) {
    const Outcome o = run_with({dir / "in", output, false, false, 1.0, 1.0}, {go});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.shown.size(), 1u);
    EXPECT_TRUE(fs::exists(output));
  }
}

TEST(RunReport, NoWindowWhenEveryPdfOpens) {
  TempDir dir;
  testsupport::write_pdf(dir / "in/good.pdf", 1);
  const Outcome o = run_with({dir / "in", dir / "out.pdf", false, false, 1.0, 1.0});
  EXPECT_EQ(o.status, 0);
  EXPECT_TRUE(o.shown.empty());
  ASSERT_GE(o.out.size(), 3u);
  EXPECT_EQ(o.out[1], "✅ すべてのPDFファイルは正常に読み込めます。");
  EXPECT_EQ(o.out[2], "フォルダーの構造を分析しています。");
}

TEST(RunWorkingCopy, DeleteQuestionAndQuitAnswersOfTheCopy) {
  TempDir dir;
  testsupport::write_pdf(dir / "in/a.pdf", 2);
  fs::create_directories(dir / "out");
  const std::string output = dir / "out/r.pdf";
  const std::string temp = dir / "out/temp_folder";
  // The fourth value is true here and false in the RunReport tests; these runs make the working
  // copy in temp_folder beside the output.
  const RunSettings settings{dir / "in", output, false, true, 1.0, 1.0};

  // "終了" to the delete question: the output is made, the copy stays, status 0.
  const Outcome keep = run_with(settings, {Answer::Quit});
  EXPECT_EQ(keep.status, 0);
  EXPECT_EQ(keep.out[0], "選択されたフォルダ: " + (dir / "in"));
  // No copy existed yet, so the delete question is the single window of this run.
  EXPECT_EQ(keep.shown, (std::vector<std::string>{temp + "を削除しますよ。\n本当にいいですか。"}));
  EXPECT_TRUE(fs::exists(temp + "/a.pdf"));
  EXPECT_TRUE(fs::exists(output));

  // "終了" to the copy's question: nothing further, status 1.
  fs::remove(output);
  const Outcome stop = run_with(settings, {Answer::Quit});
  EXPECT_EQ(stop.status, 1);
  EXPECT_EQ(stop.shown.size(), 1u);
  // The folder line is printed before the question, so finding it last shows that nothing was
  // printed after the answer.
  EXPECT_EQ(stop.out.back(), "フォルダのパス: " + (dir / "out"));
  EXPECT_FALSE(fs::exists(output));

  // "続ける" twice: the old copy replaced, then removed at the end.
  const Outcome done = run_with(settings, {Answer::Continue, Answer::Continue});
  EXPECT_EQ(done.status, 0);
  EXPECT_EQ(done.shown.size(), 2u);
  EXPECT_FALSE(fs::exists(temp));
  EXPECT_TRUE(fs::exists(output));
}

}  // namespace
