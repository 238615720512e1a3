#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>

#include "platform/walk.hpp"
#include "sources/m43infolder_w_e2pdf.hpp"
#include "sources/m44temp_convert.hpp"
#include "tests/support/console_capture.hpp"
#include "tests/support/support.hpp"

namespace {

using driver::Answer;
using m44temp_convert::copy_all_folders_to_temp;
using testsupport::TempDir;
namespace fs = std::filesystem;

// Printed for files that are not converted. A .pdf counts among them too, as the conversion walk
// test expects.
const std::string unsupported = "対応していないファイル形式です。（対応形式: .doc, .docx, .xls, .xlsx, .ppt, .pptx）";

// A message window that answers `answer` and keeps what it was shown.
struct Window {
  explicit Window(Answer a = Answer::Continue) : answer(a) {}
  Answer answer;
  std::vector<std::string> shown;
  // The returned function holds `this`, so the Window must outlive it and stay where it is;
  // `answer` is read at the time of the call.
  driver::MessageWindow fn() {
    return [this](const std::string& text) {
      shown.push_back(text);
      return answer;
    };
  }
};

struct Copied {
  std::string result;
  std::vector<std::string> out;
};

// Ends the console capture on both ways out. If an exception left it running, the next
// capture_console() would throw std::logic_error and hide the real result.
Copied copy(const std::string& in, const std::string& output, Window& window) {
  testsupport::capture_console();
  Copied c;
  try {
    c.result = copy_all_folders_to_temp(in, output, window.fn());
  } catch (...) {
    testsupport::captured_out();
    throw;
  }
  c.out = testsupport::lines(testsupport::captured_out());
  return c;
}

// `struct` must be written out because POSIX also has a function called stat, which hides the
// type's name. A failed call is recorded as a test failure and gives a zeroed result.
struct stat stat_of(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st;
}

TEST(WorkingCopy, MirrorsEveryFolderAndFileWithTimesAndModes) {
  TempDir dir;
  testsupport::write_file(dir / "in/.hidden", "h");
  testsupport::write_file(dir / "in/empty.txt", "");
  testsupport::write_file(dir / "in/.dot/inner.dat", "data");
  fs::create_directories(dir / "in/empty_folder/empty_too");
  // Read-only for owner and group is not what a newly created file gets, so a copy that dropped
  // the mode would show in the comparison below.
  fs::permissions(dir / "in/.hidden", fs::perms::owner_read | fs::perms::group_read);
  const auto old_time = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
  // Set after the file is written, since writing would bring the time back to now. At 400 days old
  // it cannot be mistaken for the time of copying.
  fs::last_write_time(dir / "in/.dot/inner.dat", old_time);
  fs::create_directories(dir / "out");
  // Taken once the input is complete; any later change to it would alter the fingerprint.
  const std::string before = testsupport::tree_fingerprint(dir / "in");

  Window window;
  // Written with doubled separators and a dot: the copy's path comes in normal form.
  const Copied c = copy(dir / "in", dir.path() + "//out/./result.pdf", window);
  const std::string temp = dir / "out/temp_folder";
  EXPECT_EQ(c.result, temp);
  EXPECT_TRUE(window.shown.empty());
  ASSERT_FALSE(c.out.empty());
  EXPECT_EQ(c.out.front(), "フォルダのパス: " + (dir / "out"));
  EXPECT_EQ(c.out.back(), "PDF変換処理が完了しました。");
  // Every copied file is handed to the conversion once.
  EXPECT_EQ(std::count(c.out.begin(), c.out.end(), unsupported), 3);
  // The path named is the one in the copy, not the one in the input folder.
  EXPECT_NE(std::find(c.out.begin(), c.out.end(), "変換対象: " + (temp + "/.dot/inner.dat")), c.out.end());

  for (const std::string rel : {".hidden", "empty.txt", ".dot/inner.dat"}) {
    EXPECT_EQ(testsupport::read_file(temp + "/" + rel), testsupport::read_file(dir / ("in/" + rel))) << rel;
    const struct stat a = stat_of(dir / ("in/" + rel));
    const struct stat b = stat_of(temp + "/" + rel);
    EXPECT_EQ(a.st_mode, b.st_mode) << rel;
    EXPECT_EQ(a.st_mtim.tv_sec, b.st_mtim.tv_sec) << rel;
    // Compared down to the nanosecond, so a copy that kept whole seconds would fail.
    EXPECT_EQ(a.st_mtim.tv_nsec, b.st_mtim.tv_nsec) << rel;
  }
  EXPECT_TRUE(fs::is_directory(temp + "/empty_folder/empty_too"));
  EXPECT_EQ(testsupport::tree_fingerprint(dir / "in"), before);
}

TEST(WorkingCopy, ExistingCopyIsReplacedOnContinueAndKeptOnQuit) {
  TempDir dir;
  testsupport::write_file(dir / "in/new.txt", "new");
  testsupport::write_file(dir / "out/temp_folder/old/stale.txt", "stale");
  const std::string temp = dir / "out/temp_folder";
  const std::string question = "暫定フォルダの" + temp + "が既に存在します。\n上書きして続けてよいですか。";

  Window quit{Answer::Quit};
  const std::string before = testsupport::tree_fingerprint(temp);
  // Captured here rather than through copy(), which throws away the console text on an exception;
  // the lines printed before the quit are needed below.
  testsupport::capture_console();
  try {
    copy_all_folders_to_temp(dir / "in", dir / "out/x.pdf", quit.fn());
    // Reached when the call returns normally, which would mean the Quit answer had no effect.
    ADD_FAILURE() << "no quit";
  } catch (const driver::QuitRun& q) {
    EXPECT_EQ(q.exit_status(), 1);
  }
  EXPECT_EQ(testsupport::lines(testsupport::captured_out()),
            (std::vector<std::string>{"フォルダのパス: " + (dir / "out")}));
  EXPECT_EQ(quit.shown, (std::vector<std::string>{question}));
  EXPECT_EQ(testsupport::tree_fingerprint(temp), before);

  for (Answer answer : {Answer::Continue, Answer::None}) {
    // The previous pass replaced the copy, so the stale file is put back to give this pass
    // something to remove.
    testsupport::write_file(temp + "/old/stale.txt", "stale");
    Window go{answer};
    copy(dir / "in", dir / "out/x.pdf", go);
    EXPECT_EQ(go.shown, (std::vector<std::string>{question}));
    // The old copy is removed as a whole and not merged with the new one; otherwise old/ would
    // survive beside new.txt.
    EXPECT_FALSE(fs::exists(temp + "/old"));
    EXPECT_EQ(testsupport::read_file(temp + "/new.txt"), "new");
  }

  // A file named like the copy cannot be removed as a folder: the run fails after
  // the answer, with the file untouched.
  fs::remove_all(temp);
  testsupport::write_file(temp, "a file");
  Window go;
  EXPECT_THROW(copy(dir / "in", dir / "out/x.pdf", go), fs::filesystem_error);
  EXPECT_EQ(go.shown.size(), 1u);
  EXPECT_EQ(testsupport::read_file(temp), "a file");
}

// A copy at the input folder, inside it or around it is refused before the
// question, with nothing deleted, made or copied; a name that only starts like the
// input folder's is no overlap.
TEST(WorkingCopy, RefusesACopyThatOverlapsTheInput) {
  struct Case {
    const char* input;
    const char* output;
    bool refused;
  } cases[] = {
      {"temp_folder", "r.pdf", true},             // the input itself
      {"in", "in/r.pdf", true},                   // inside, directly
      {"in", "in/sub/deep/r.pdf", true},          // inside, deeper
      {"out/temp_folder/in", "out/r.pdf", true},  // around the input
      {"in", "link/r.pdf", true},                 // inside, through a link
      {"in", "in-2/r.pdf", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.input) + " -> " + c.output);
    TempDir dir;
    testsupport::write_file(dir / (std::string(c.input) + "/a.txt"), "a");
    // The same tree is built for all the cases, so that the folders, the link and an older copy in
    // out/temp_folder exist whichever pair is tried.
    testsupport::write_file(dir / "in/sub/deep/b.txt", "b");
    testsupport::write_file(dir / "out/temp_folder/old.txt", "old");
    fs::create_directories(dir / "in-2");
    // Through this link, link/r.pdf puts the copy into in/temp_folder although its written path
    // does not begin with the input's. Comparing the paths as text would miss it.
    fs::create_directory_symlink(dir / "in", dir / "link");
    const std::string before = testsupport::tree_fingerprint(dir.path());

    Window window;
    if (c.refused) {
      EXPECT_THROW(copy(dir / c.input, dir / c.output, window), std::runtime_error);
      // An empty list shows that the refusal came before the question, even where out/temp_folder
      // already exists.
      EXPECT_TRUE(window.shown.empty());
      EXPECT_EQ(testsupport::tree_fingerprint(dir.path()), before);
    } else {
      // "in-2" begins with the text "in" but is a sibling folder, so the copy goes ahead.
      EXPECT_EQ(copy(dir / c.input, dir / c.output, window).result, dir / "in-2/temp_folder");
    }
  }
}

TEST(ConversionWalk, EveryFileOnceWithALineAndAOneSecondPause) {
  TempDir dir;
  testsupport::write_pdf(dir / "w/one.pdf", 1);
  testsupport::write_file(dir / "w/sub/notes.txt", "n");
  testsupport::capture_console();
  // A steady clock, so that a change of the system time during the pauses cannot disturb the
  // measurement.
  const auto start = std::chrono::steady_clock::now();
  m43infolder_w_e2pdf::convert_all_files_to_pdf(dir / "w");
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(testsupport::lines(testsupport::captured_out()),
            (std::vector<std::string>{"変換対象: " + (dir / "w/one.pdf"), unsupported,
                                      "変換対象: " + (dir / "w/sub/notes.txt"), unsupported}));
  // Two files with a pause of one second each give at least 2.0 seconds. There is no upper bound,
  // as a busy machine may take longer.
  EXPECT_GE(seconds, 2.0);

  testsupport::capture_console();
  // A missing folder is no error: the walk returns without printing a line.
  m43infolder_w_e2pdf::convert_all_files_to_pdf(dir / "missing");
  EXPECT_EQ(testsupport::captured_out(), "");
}

}  // namespace
