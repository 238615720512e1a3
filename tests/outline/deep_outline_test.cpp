// Outlines nested far deeper than any reader's stack allows: the file's outline is
// refused with the source stage's error line and the run goes on.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "outline/toc.hpp"
#include "pdf/testkit/builder.hpp"
#include "tests/outline/outline_support.hpp"
#include "tests/support/run_support.hpp"
#include "tests/support/support.hpp"

namespace {

using testsupport::TempDir;

// One page whose outline is a single chain: every item's only child is the next.
pdf::build::Layout chain(int depth) {
  pdf::build::Layout layout = pdf::build::pages(1);
  for (int level = 1; level <= depth; ++level) layout.outline.push_back({level, "L" + std::to_string(level), 1, ""});
  return layout;
}

// A tree with a good source beside one whose outline is `depth` levels deep.
void write_tree(const TempDir& dir, int depth) {
  pdf::build::Layout good = pdf::build::pages(2);
  good.outline = {{1, "one", 1, ""}, {2, "two", 2, ""}};
  testsupport::write_pdf(dir / "in/a.pdf", good);
  testsupport::write_pdf(dir / "in/deep.pdf", chain(depth));
}

// The run over write_tree's folder: it ends well, names the deep file in the source
// stage's error line, keeps the good file's outline and the deep file's bookmark.
void expect_run_refuses_deep_outline(const TempDir& dir) {
  const std::string output = dir / "merged.pdf";
  const auto [status, out, err] =
      testsupport::run_captured(testsupport::scripted_dialogs({dir / "in", output, false, false, 1.0, 1.0}));
  ASSERT_EQ(status, 0) << err;
  EXPECT_TRUE(testsupport::has_line(out, "[エラー] PDFを処理中に問題が発生しました: " + (dir / "in/deep.pdf") +
                                             " - outline nested deeper than " +
                                             std::to_string(pdf::kMaxOutlineDepth - 1) + " levels"))
      << testing::PrintToString(out);
  std::vector<std::string> titles;
  for (const auto& item : outlinetest::qpdf_outline(output)) titles.push_back(item.title);
  EXPECT_EQ(titles, (std::vector<std::string>{"a.pdf", "one", "two", "deep.pdf"}));
}

// In a child process: lowers the stack limit to 1 MB, runs, exits 0 when all held.
[[noreturn]] void run_on_small_stack(const TempDir& dir) {
  const rlimit small{1024 * 1024, 1024 * 1024};
  if (setrlimit(RLIMIT_STACK, &small) != 0) std::_Exit(2);
  expect_run_refuses_deep_outline(dir);
  std::_Exit(testing::Test::HasFailure() ? 1 : 0);
}

TEST(DeepOutline, ReaderRefusesWhatIsDeeperThanTheLimit) {
  const pdf::Document at_limit = pdf::build::make(chain(pdf::kMaxOutlineDepth));
  EXPECT_EQ(toc::get_toc(at_limit).size(), static_cast<std::size_t>(pdf::kMaxOutlineDepth));
  try {
    toc::get_toc(at_limit, pdf::kMaxOutlineDepth - 1);
    ADD_FAILURE() << "read an outline deeper than asked for";
  } catch (const pdf::Error& e) {
    EXPECT_EQ(std::string(e.what()), "outline nested deeper than 999 levels");
  }
  // A long flat outline is no deep one.
  pdf::build::Layout flat = pdf::build::pages(1);
  for (int i = 0; i < 3 * pdf::kMaxOutlineDepth; ++i) flat.outline.push_back({1, "x", 1, ""});
  EXPECT_EQ(toc::get_toc(pdf::build::make(flat)).size(), flat.outline.size());
}

TEST(DeepOutline, HundredThousandLevelsEndNoRun) {
  TempDir dir;
  write_tree(dir, 100000);
  expect_run_refuses_deep_outline(dir);
}

// The main thread of a Windows program has a 1 MB stack; ten thousand levels used
// to exhaust it. The run goes in a child process whose stack may grow no further.
TEST(DeepOutline, TenThousandLevelsRunOnAOneMegabyteStack) {
  TempDir dir;
  write_tree(dir, 10000);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) run_on_small_stack(dir);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << (WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status)) : "failed in the child");
}

}  // namespace
