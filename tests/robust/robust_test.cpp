// Whole runs over damaged and hostile inputs. Whatever the input, a run must not
// crash or hang, must print the line of the stage that meets the bad file, must
// write a valid output of the good files and must leave the input tree untouched.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "driver/Tolvaro.hpp"
#include "outline/toc.hpp"
#include "pdf/append.hpp"
#include "pdf/document.hpp"
#include "platform/fs.hpp"
#include "platform/paths.hpp"
#include "tests/robust/damaged.hpp"
#include "tests/support/run_support.hpp"
#include "tests/support/support.hpp"

namespace {

using driver::Answer;
using driver::RunSettings;
using testsupport::TempDir;
namespace fs = std::filesystem;

// Two good files that every run below holds besides its bad input: 2 + 3 pages.
constexpr int kGoodPages = 5;

void write_good_files(const TempDir& dir) {
  testsupport::write_pdf(dir / "in/01-契約/【本文】契約書.pdf", pdf::build::pages(2));
  pdf::build::Layout report = pdf::build::pages(3, 841.89, 595.28);
  report.outline = {{1, "概要", 1, ""}, {2, "詳細", 3, ""}};
  testsupport::write_pdf(dir / "in/03-報告/0012-報告書.pdf", report);
}

// What the stages of a run will make of one input file, found with the same engine
// calls the stages use: the page count of the walk, the test of the validity check,
// the page copy of the merge and the outline reading of the source outlines.
struct Expected {
  std::vector<std::string> lines;     // console lines that must appear
  std::vector<std::string> reported;  // entries of the validity report
  int merged_pages = 0;               // pages of this file that reach the output
};

Expected expect_for(const std::string& path) {
  Expected e;
  try {
    pdf::Document doc = pdf::Document::open(path);
    (void)doc.page_count();
  } catch (const std::exception& err) {
    e.lines.push_back("Error opening " + path + ": " + err.what());
  }
  if (platform::ends_with_any_case(platform::file_name(path), ".pdf") && !platform::is_directory(path)) {
    if (!platform::is_regular_file(path)) {
      e.reported.push_back(" - " + path + " → Not a file");
    } else if (platform::file_size(path) == 0) {
      e.reported.push_back(" - " + path + " → File size is 0");
    } else {
      try {
        pdf::Document doc = pdf::Document::open(path);
        (void)doc.page_count();
      } catch (const pdf::EmptyFileError& err) {
        e.reported.push_back(" - " + path + " → EmptyFileError: " + err.what());
      } catch (const pdf::FileDataError& err) {
        e.reported.push_back(" - " + path + " → FileDataError: " + err.what());
      } catch (const std::exception& err) {
        e.reported.push_back(" - " + path + " → Other error: " + err.what());
      }
    }
  }
  if (platform::exists(path) && platform::ends_with_any_case(path, ".pdf")) {
    try {
      pdf::Document doc = pdf::Document::open(path);
      (void)toc::get_toc(doc);
    } catch (const std::exception& err) {
      e.lines.push_back("[エラー] PDFを処理中に問題が発生しました: " + path + " - " + err.what());
    }
  }
  if (!platform::is_regular_file(path) || !platform::ends_with_any_case(path, ".pdf") ||
      platform::file_size(path) == 0) {
    e.lines.push_back("⚠️ スキップ: " + path + "（存在しない・PDFでない・空ファイル）");
    return e;
  }
  pdf::Document scratch = pdf::Document::create();
  try {
    pdf::Document doc = pdf::Document::open(path);
    pdf::PageAppender appender(scratch, doc);
    const int count = doc.page_count();
    for (int i = 0; i < count; ++i) {
      appender.append(i);
      ++e.merged_pages;
    }
    appender.finish();
  } catch (const std::exception& err) {
    e.lines.push_back("⚠️ エラー: " + path + " の読み込みに失敗しました → " + err.what());
  }
  return e;
}

struct Outcome {
  int status = -1;
  std::vector<std::string> out;
  std::string err;
  std::vector<std::string> shown;
};

// One whole run over dir/in into dir/out/結合.pdf with page counts on; `on_message`
// runs inside the message window before it answers "続ける".
Outcome run_over(const TempDir& dir, const std::function<void()>& on_message = {}) {
  fs::create_directories(dir / "out");
  Outcome o;
  driver::Dialogs dialogs =
      testsupport::scripted_dialogs(RunSettings{dir / "in", dir / "out/結合.pdf", true, false, 1.0, 1.0}, {}, &o.shown);
  const driver::MessageWindow answer = dialogs.message;
  dialogs.message = [&](const std::string& text) {
    if (on_message) on_message();
    return answer(text);
  };
  testsupport::RunOutcome run = testsupport::run_captured(dialogs);
  o.status = run.status;
  o.out = std::move(run.out);
  o.err = std::move(run.err);
  return o;
}

bool has_line(const Outcome& o, const std::string& line) {
  return std::find(o.out.begin(), o.out.end(), line) != o.out.end();
}

std::string shown_text(const Outcome& o) {
  std::string all;
  for (const std::string& text : o.shown) all += text + "\n";
  return all;
}

// A complete run: status 0, no temporary PDF left, and an output that qpdf accepts
// and that holds `pages` pages.
void expect_valid_output(const TempDir& dir, const Outcome& o, int pages, bool warnings_allowed = false) {
  EXPECT_EQ(o.status, 0) << o.err;
  const std::string output = dir / "out/結合.pdf";
  ASSERT_TRUE(fs::exists(output)) << o.err;
  EXPECT_FALSE(fs::exists(dir / "out/結合temp.PDF"));
  std::string report;
  const int status = testsupport::run_command("qpdf --check '" + output + "' 2>&1", &report);
  // qpdf: 0 clean, 2 errors, 3 warnings only.
  EXPECT_TRUE(status == 0 || (warnings_allowed && status == 3)) << report;
  EXPECT_EQ(pdf::Document::open(output).page_count(), pages);
}

void expect_stage_lines(const Outcome& o, const Expected& e) {
  for (const std::string& line : e.lines) EXPECT_TRUE(has_line(o, line)) << "missing line: " << line;
  const std::string shown = shown_text(o);
  for (const std::string& entry : e.reported) {
    EXPECT_NE(shown.find(entry + "\n"), std::string::npos) << "not reported: " << entry << "\nshown:\n" << shown;
  }
  if (e.reported.empty()) {
    EXPECT_TRUE(o.shown.empty()) << shown;
  }
}

std::string good_bytes() {
  static const std::string bytes = damaged::good_pdf(3);
  return bytes;
}

std::string encrypted_bytes() {
  TempDir scratch;
  testsupport::write_file(scratch / "plain.pdf", good_bytes());
  const std::string command =
      "qpdf --encrypt geheim owner 256 -- '" + (scratch / "plain.pdf") + "' '" + (scratch / "locked.pdf") + "' 2>&1";
  std::string output;
  if (testsupport::run_command(command, &output) != 0) throw std::runtime_error("qpdf --encrypt: " + output);
  return testsupport::read_file(scratch / "locked.pdf");
}

struct DamagedCase {
  std::string name;
  std::function<std::string()> bytes;
  // The bad file's own page content is copied as it is; qpdf may warn about it.
  bool content_warnings = false;
  // A file whose pages are only partly copied shifts every later file's pages, and
  // the outline writer refuses a later source outline that then points past the
  // end, ending the run by design; such a file is put last.
  bool partly_copied = false;
  // A file that opens but whose pages cannot be read: the merge's error line, with
  // this reason, is the one line that speaks of it.
  std::string merge_error{};
};

void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }

const std::vector<DamagedCase>& damaged_cases() {
  static const std::vector<DamagedCase> cases = {
      {"truncated_after_header", [] { return damaged::truncated(good_bytes(), 9); }},
      {"truncated_at_a_tenth", [] { return damaged::truncated(good_bytes(), good_bytes().size() / 10); }},
      {"truncated_at_half", [] { return damaged::truncated(good_bytes(), good_bytes().size() / 2); }},
      {"truncated_in_the_xref", [] { return damaged::truncated(good_bytes(), good_bytes().rfind("xref") + 30); }},
      {"truncated_before_eof_marker", [] { return damaged::truncated(good_bytes(), good_bytes().size() - 7); }},
      {"bytes_flipped_few", [] { return damaged::flipped(good_bytes(), 1, 4); }},
      {"bytes_flipped_many", [] { return damaged::flipped(good_bytes(), 2, 200); }},
      {"broken_xref", [] { return damaged::broken_xref(); }},
      {"wrong_stream_length", [] { return damaged::wrong_stream_length(); }, true},
      {"random_bytes", [] { return damaged::random_bytes(3, 4096); }},
      {"zero_length", [] { return std::string(); }},
      {"password_protected", [] { return encrypted_bytes(); }},
      {"outline_loops", [] { return damaged::looping_outline(); }},
      {"page_tree_loops", [] { return damaged::looping_page_tree(); }, false, true},
      {"active_content", [] { return damaged::active_content(); }},
      {"negative_page_count", [] { return damaged::negative_page_count(); }, false, false, "page tree claims -1 pages"},
      {"refused_object_stream", [] { return damaged::refused_object_stream(); }, false, false,
       "corrupt object stream (5 0 R)"},
  };
  return cases;
}

class DamagedInput : public testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedInput, RunGoesOnWithTheGoodFiles) {
  TempDir dir;
  write_good_files(dir);
  const std::string bad =
      dir / (GetParam().partly_copied ? "in/09-末尾/【添付1】壊れた.pdf" : "in/02-資料/【添付1】壊れた.pdf");
  testsupport::write_file(bad, GetParam().bytes());
  const Expected e = expect_for(bad);
  const std::string before = testsupport::tree_fingerprint(dir / "in");

  const Outcome o = run_over(dir);
  expect_valid_output(dir, o, kGoodPages + e.merged_pages, GetParam().content_warnings);
  expect_stage_lines(o, e);
  if (!GetParam().merge_error.empty()) {
    std::vector<std::string> about;
    std::copy_if(o.out.begin(), o.out.end(), std::back_inserter(about),
                 [&](const std::string& line) { return line.find(bad) != std::string::npos; });
    EXPECT_EQ(about, std::vector<std::string>{"⚠️ エラー: " + bad + " の読み込みに失敗しました → " +
                                              GetParam().merge_error});
  }
  EXPECT_EQ(testsupport::tree_fingerprint(dir / "in"), before);
}

INSTANTIATE_TEST_SUITE_P(Robust, DamagedInput, testing::ValuesIn(damaged_cases()),
                         [](const testing::TestParamInfo<DamagedCase>& info) { return info.param.name; });

TEST(Robust, FolderNamedLikeAPdf) {
  TempDir dir;
  write_good_files(dir);
  testsupport::write_pdf(dir / "in/x.pdf/中身.pdf", pdf::build::pages(1));
  fs::create_directories(dir / "in/空.pdf");
  const Expected empty = expect_for(dir / "in/空.pdf");
  const std::string before = testsupport::tree_fingerprint(dir / "in");

  const Outcome o = run_over(dir);
  expect_valid_output(dir, o, kGoodPages + 1);
  expect_stage_lines(o, empty);
  EXPECT_EQ(testsupport::tree_fingerprint(dir / "in"), before);
}

// Run as an ordinary user by Robust.UnreadableFolderAsUser: root reads everything.
TEST(Robust, UnreadableFolderIsPassedOver) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every folder";
  TempDir dir;
  write_good_files(dir);
  testsupport::write_pdf(dir / "in/02-鍵/秘密.pdf", pdf::build::pages(4));
  fs::permissions(dir / "in/02-鍵", fs::perms::none);
  const std::string before = testsupport::tree_fingerprint(dir / "in");

  const Outcome o = run_over(dir);
  expect_valid_output(dir, o, kGoodPages);
  EXPECT_TRUE(o.shown.empty()) << shown_text(o);
  for (const std::string& line : o.out) EXPECT_EQ(line.find("秘密"), std::string::npos) << line;
  EXPECT_EQ(testsupport::tree_fingerprint(dir / "in"), before);
}

// The report asks the user to remove the bad files; one who does so, and removes a
// good file as well, while the window is open, gets a run over what is left.
TEST(Robust, FilesVanishWhileTheReportIsShown) {
  TempDir dir;
  write_good_files(dir);
  const std::string bad = dir / "in/02-資料/壊れた.pdf";
  testsupport::write_file(bad, damaged::random_bytes(5, 1000));
  const Expected e = expect_for(bad);

  const Outcome o = run_over(dir, [&] {
    platform::remove_file(bad);
    platform::remove_file(dir / "in/01-契約/【本文】契約書.pdf");
  });
  expect_valid_output(dir, o, 3);
  ASSERT_EQ(o.shown.size(), 1u);
  EXPECT_NE(o.shown[0].find(e.reported.at(0)), std::string::npos) << o.shown[0];
  // The emptied folder is a leaf-folder row now, which the merge skips.
  EXPECT_TRUE(has_line(o, "⚠️ スキップ: " + (dir / "in/01-契約") + "（存在しない・PDFでない・空ファイル）"));
  for (const std::string& line : o.out) EXPECT_EQ(line.find("壊れた"), std::string::npos) << line;
}

TEST(Robust, FileNameThatIsNotUtf8) {
  TempDir dir;
  write_good_files(dir);
  const std::string odd = dir / "in/02-資料/\xff\xfe\x80-\xe3\x81.pdf";
  testsupport::write_pdf(odd, pdf::build::pages(2));
  const std::string before = testsupport::tree_fingerprint(dir / "in");

  const Outcome o = run_over(dir);
  expect_valid_output(dir, o, kGoodPages + 2);
  EXPECT_TRUE(o.shown.empty()) << shown_text(o);
  EXPECT_EQ(testsupport::tree_fingerprint(dir / "in"), before);
}

TEST(Robust, FolderTreeAHundredLevelsDeep) {
  TempDir dir;
  write_good_files(dir);
  std::string deep = "in";
  for (int level = 1; level <= 100; ++level) deep += "/第" + std::to_string(level) + "層";
  testsupport::write_pdf(dir / (deep + "/深い.pdf"), pdf::build::pages(1));
  const std::string before = testsupport::tree_fingerprint(dir / "in");

  const Outcome o = run_over(dir);
  expect_valid_output(dir, o, kGoodPages + 1);
  EXPECT_EQ(testsupport::tree_fingerprint(dir / "in"), before);
}

}  // namespace

namespace {

TEST(Robust, PasswordProtectedPdfOpensButGivesNoPages) {
  const std::string locked = encrypted_bytes();
  pdf::Document doc = pdf::Document::open_memory(locked);
  EXPECT_TRUE(doc.needs_password());
  pdf::Document out = pdf::Document::create();
  try {
    pdf::PageAppender appender(out, doc);
    FAIL() << "copied pages without the password";
  } catch (const pdf::Error& e) {
    EXPECT_STREQ(e.what(), "cannot copy pages of a password-protected document");
  }
  EXPECT_EQ(out.page_count(), 0);
  // Its outline can be neither read nor replaced.
  try {
    toc::get_toc(doc);
    ADD_FAILURE() << "read the outline without the password";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "cannot initialize - document still encrypted");
  }
  try {
    toc::set_toc(doc, {{1, "K", 1, {}}});
    ADD_FAILURE() << "replaced the outline without the password";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "document closed or encrypted");
  }
}

}  // namespace
