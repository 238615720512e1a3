// The real program and the message window on a virtual display, driven with the
// mouse and the keyboard through xdotool as a user would, through Tk's own dialogs.
// Screenshots of every window go to the build tree for a person to look at.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <regex>
#include <thread>

#include "pdf/document.hpp"
#include "tests/gui/gui_support.hpp"

namespace {

using testsupport::run_command;

const std::string kScreenshots = TOLVARO_SCREENSHOT_DIR;

std::string shell_quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The tools below read and write UTF-8 text (titles, typed paths) only in a UTF-8
// locale, whatever the caller's locale is; C.UTF-8 is built into the C library.
const std::string kUtf8 = "LC_ALL=C.UTF-8 ";

// `command` with every locale variable of this process's environment removed, so a
// program runs as on a machine where none is set.
std::string without_locale(const std::string& command) {
  std::string unset;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string name(*entry, std::strchr(*entry, '=') - *entry);
    if (name == "LANG" || name == "LANGUAGE" || name.rfind("LC_", 0) == 0) unset += "-u " + name + " ";
  }
  return "env " + unset + command;
}

// Runs xdotool with `args`, at most `seconds`; returns its output.
std::string xdotool(const std::string& args, int seconds = 10) {
  std::string output;
  run_command(kUtf8 + "timeout " + std::to_string(seconds) + " xdotool " + args + " 2>/dev/null", &output);
  return output;
}

// The first visible window whose class name or title matches, waiting for it.
std::string wait_for_window(const std::string& how, const std::string& pattern) {
  const std::string found = xdotool("search --sync --onlyvisible " + how + " " + shell_quote(pattern), 15);
  return found.substr(0, found.find('\n'));
}

// Waits until no window of the class name is visible; true when it went in time.
bool wait_until_hidden(const std::string& class_name) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (std::chrono::steady_clock::now() < deadline) {
    if (xdotool("search --onlyvisible --classname " + shell_quote(class_name)).empty()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// The title a window manager shows (UTF-8).
std::string window_title(const std::string& window) {
  std::string output;
  run_command(kUtf8 + "xprop -id " + window + " _NET_WM_NAME", &output);
  const auto open = output.find('"');
  return open == std::string::npos ? "" : output.substr(open + 1, output.rfind('"') - open - 1);
}

struct Box {
  std::string id;
  int x = 0, y = 0, width = 0, height = 0;  // x and y on the screen
  int centre_x() const { return x + width / 2; }
  int centre_y() const { return y + height / 2; }
};

// The child windows of `window`, ordered left to right and then top to bottom.
std::vector<Box> children(const std::string& window) {
  std::string output;
  run_command("xwininfo -children -id " + window, &output);
  static const std::regex line(R"(^\s+(0x[0-9a-f]+) .*\s(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)\s*$)");
  std::vector<Box> boxes;
  for (const std::string& text : testsupport::lines(output)) {
    std::smatch m;
    if (std::regex_match(text, m, line)) {
      boxes.push_back({m[1], std::stoi(m[4]), std::stoi(m[5]), std::stoi(m[2]), std::stoi(m[3])});
    }
  }
  std::sort(boxes.begin(), boxes.end(),
            [](const Box& a, const Box& b) { return std::pair(a.x, a.y) < std::pair(b.x, b.y); });
  return boxes;
}

void click(const Box& box) {
  xdotool("mousemove " + std::to_string(box.centre_x()) + " " + std::to_string(box.centre_y()) + " click 1");
}

void type(const std::string& text) { xdotool("type --delay 15 " + shell_quote(text)); }

void key(const std::string& name) { xdotool("key " + name); }

void screenshot(const std::string& name) {
  run_command("mkdir -p " + shell_quote(kScreenshots) + " && import -window root " +
              shell_quote(kScreenshots + "/" + name + ".png"));
}

// A program started in the background with its output and exit status in files.
class Background {
 public:
  Background(const std::string& folder, const std::string& command) : files_() {
    run_command("cd " + shell_quote(folder) + " && (timeout 60 " + command + " >" + shell_quote(files_ / "out") +
                " 2>" + shell_quote(files_ / "err") + "; echo $? >" + shell_quote(files_ / "status.tmp") + "; mv " +
                shell_quote(files_ / "status.tmp") + " " + shell_quote(files_ / "status") + ") >/dev/null 2>&1 &");
  }
  // The exit status once the program has ended (-1 when it does not end in time).
  int wait() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(70);
    while (std::chrono::steady_clock::now() < deadline) {
      try {
        return std::stoi(testsupport::read_file(files_ / "status"));
      } catch (const std::exception&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    }
    return -1;
  }
  std::string out() const { return testsupport::read_file(files_ / "out"); }
  std::string err() const { return testsupport::read_file(files_ / "err"); }

 private:
  testsupport::TempDir files_;
};

// The top row of the settings window: folder button, folder label, file button,
// file label, start button.
std::vector<Box> settings_top_row(const std::string& window) {
  for (const Box& main : children(window)) {
    for (const Box& block : children(main.id)) {
      if (block.height == 60) return children(block.id);
    }
  }
  return {};
}

// With no locale set, as on a fresh machine: the folder's and the output's
// Japanese names still pass through the dialogs and the run unchanged.
TEST(Program, ChoosesFolderAndFileInTkDialogsAndMergesThePdfs) {
  testsupport::TempDir dir;
  const std::string input = dir / "工事記録";
  testsupport::write_pdf(input + "/01_契約/契約書.pdf", 2);
  testsupport::write_pdf(input + "/02_設計/図面.pdf", 3);
  testsupport::write_pdf(input + "/表紙.pdf", 1);
  testsupport::write_file(dir / "出力/.keep", "");
  testsupport::write_file(dir / "home/Documents/.keep", "");

  Background program(TOLVARO_PROGRAM_DIR, without_locale("HOME=" + shell_quote(dir / "home") + " ./Tolvaro"));
  const std::string window = wait_for_window("--name", "^Tolvaro_v1\\.4\\.2 Trevaniq$");
  ASSERT_FALSE(window.empty()) << "no settings window";
  screenshot("settings_window");
  const std::vector<Box> row = settings_top_row(window);
  ASSERT_EQ(row.size(), 5u);

  click(row[0]);
  const std::string folder_dialog = wait_for_window("--classname", "__tk_choosedir");
  ASSERT_FALSE(folder_dialog.empty()) << "no folder dialog";
  EXPECT_EQ(window_title(folder_dialog), "フォルダを選択してください");
  screenshot("folder_dialog");
  type(input);
  key("Return");  // into the folder
  key("Return");  // choose it
  ASSERT_TRUE(wait_until_hidden("__tk_choosedir"));

  click(row[2]);
  const std::string file_dialog = wait_for_window("--classname", "__tk_filedialog");
  ASSERT_FALSE(file_dialog.empty()) << "no save dialog";
  EXPECT_EQ(window_title(file_dialog), "保存するファイルを指定してください");
  screenshot("save_dialog");
  type(dir / "出力");
  key("Return");  // into the folder
  type("結合");   // the dialog adds ".pdf"
  key("Return");
  ASSERT_TRUE(wait_until_hidden("__tk_filedialog"));
  screenshot("settings_window_chosen");

  click(row[4]);
  ASSERT_EQ(program.wait(), 0) << program.out() << program.err();
  const std::vector<std::string> out = testsupport::lines(program.out());
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.front(), "選択されたフォルダ: " + input);
  EXPECT_EQ(program.err(), "");
  EXPECT_EQ(pdf::Document::open(dir / "出力/結合.pdf").page_count(), 6);
  EXPECT_FALSE(testsupport::run_command("test -e " + shell_quote(dir / "出力/結合temp.PDF")) == 0);
}

TEST(Program, CloseBoxOfTheSettingsWindowCancelsTheRun) {
  Background program(TOLVARO_PROGRAM_DIR, "./Tolvaro");
  const std::string window = wait_for_window("--name", "^Tolvaro_v1\\.4\\.2 Trevaniq$");
  ASSERT_FALSE(window.empty()) << "no settings window";
  guitest::send_close_request(std::stoul(window));
  ASSERT_EQ(program.wait(), 1);
  EXPECT_EQ(program.out(), "ウィンドウが閉じられました。\nキャンセルされたため処理を中断します。\n");
}

// The close box pressed while Tk's folder or save dialog is open cancels the run as
// the close box alone does.
TEST(Program, CloseBoxWhileADialogIsOpenCancelsTheRun) {
  testsupport::TempDir dir;
  testsupport::write_file(dir / "home/Documents/.keep", "");
  for (const auto& [button, dialog] : {std::pair{0, "__tk_choosedir"}, std::pair{2, "__tk_filedialog"}}) {
    SCOPED_TRACE(dialog);
    Background program(TOLVARO_PROGRAM_DIR, "env HOME=" + shell_quote(dir / "home") + " ./Tolvaro");
    const std::string window = wait_for_window("--name", "^Tolvaro_v1\\.4\\.2 Trevaniq$");
    ASSERT_FALSE(window.empty()) << "no settings window";
    const std::vector<Box> row = settings_top_row(window);
    ASSERT_EQ(row.size(), 5u);
    click(row[button]);
    ASSERT_FALSE(wait_for_window("--classname", dialog).empty()) << "no dialog " << dialog;
    guitest::send_close_request(std::stoul(window));
    ASSERT_EQ(program.wait(), 1) << dialog << "\n" << program.out() << program.err();
    EXPECT_EQ(program.out(), "ウィンドウが閉じられました。\nキャンセルされたため処理を中断します。\n") << dialog;
    EXPECT_EQ(program.err(), "") << dialog;
  }
}

TEST(Program, MessageWindowReportsTheButtonOrTheCloseBox) {
  struct Case {
    int button;  // 0 continue, 1 quit, -1 the close box
    std::string out;
  };
  const std::string message = "❌ 問題のあるPDFファイル一覧:\n - D:/工事/資料\\a.pdf → 壊れています\n";
  for (const Case& c :
       {Case{0, "続けるボタンが押されました。プログラムを継続します。\nanswer: continue\n"},
        Case{1, "終了ボタンが押されました。プログラムを終了します。\nanswer: quit\n"}, Case{-1, "answer: none\n"}}) {
    SCOPED_TRACE(testing::Message() << "button " << c.button);
    Background shown(TOLVARO_PROGRAM_DIR, std::string(SHOW_MESSAGE_PROGRAM) + " " + shell_quote(message));
    const std::string window = wait_for_window("--name", "^Trevaniq$");
    ASSERT_FALSE(window.empty()) << "no message window";
    if (c.button < 0) {
      guitest::send_close_request(std::stoul(window));
    } else {
      std::vector<Box> buttons;
      for (const Box& main : children(window)) {
        const std::vector<Box> blocks = children(main.id);
        for (const Box& block : blocks) {
          if (children(block.id).size() == 2) buttons = children(block.id);
        }
      }
      ASSERT_EQ(buttons.size(), 2u);
      if (c.button == 0) screenshot("message_window");
      click(buttons[c.button]);
    }
    ASSERT_EQ(shown.wait(), 0);
    EXPECT_EQ(shown.out(), c.out);
  }
}

}  // namespace
