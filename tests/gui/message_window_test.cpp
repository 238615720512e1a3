// The message window on a real Tk root: as built, its two buttons, and the close box.
#include <gtest/gtest.h>

#include "driver/m06finish_message.hpp"
#include "tests/gui/gui_support.hpp"
#include "tests/support/console_capture.hpp"

namespace {

using m06finish_message::FileSelectorApp;

// Builds the message window on a live Tk root and checks it from three sides: options read back
// from Tk after the build, each button pressed from inside the event loop, and a close request
// sent to the toplevel. The outcome is carried by pressed_button, which is read after the window
// is gone, while the captured console text shows what was said on the way. The app is built on the
// root, so each case makes the root first.
TEST(MessageWindow, IsBuiltAsLaidDown) {
  tk::Root root;
  const std::string message = "C:/作業/temp_folderを削除しますよ。\n本当にいいですか。";
  FileSelectorApp app(root, message);
  // Tk works out geometry in idle time, so without this winfo would still report a width and
  // height of 1.
  root.update();
  EXPECT_EQ(root.call({"wm", "title", "."}), "Trevaniq");
  EXPECT_EQ(root.call({"winfo", "width", "."}) + "x" + root.call({"winfo", "height", "."}), "800x200");
  // An empty answer means no handler is set, so the close box falls to Tk's default of destroying
  // the window.
  EXPECT_EQ(root.call({"wm", "protocol", ".", "WM_DELETE_WINDOW"}), "");
  EXPECT_EQ(app.status_label.cget("-text"), message);
  EXPECT_EQ(app.status_label.cget("-font"), "Arial 12");
  EXPECT_EQ(app.status_label.cget("-wraplength"), "0");
  EXPECT_EQ(app.status_label.cget("-justify"), "center");
  EXPECT_EQ(root.call({"pack", "info", app.status_label.path()}),
            "-in . -anchor center -expand 0 -fill none -ipadx 0 -ipady 0 -padx 0 -pady 20 -side top");
  EXPECT_EQ(root.call({"pack", "info", ".button_frame"}),
            "-in . -anchor center -expand 0 -fill none -ipadx 0 -ipady 0 -padx 0 -pady 20 -side top");
  EXPECT_EQ(root.call({"pack", "slaves", ".button_frame"}), app.continue_button.path() + " " + app.quit_button.path());

  struct Look {
    const tk::Widget& button;
    std::string text, background, command;
  };
  for (const Look& look : {Look{app.continue_button, "     続ける     ", "#4CAF50", "on_continue_button_click"},
                           Look{app.quit_button, "     終了     ", "#F44336", "on_quit_button_click"}}) {
    EXPECT_EQ(look.button.cget("-text"), look.text);
    EXPECT_EQ(look.button.cget("-font"), "Arial 16");
    EXPECT_EQ(look.button.cget("-background"), look.background);
    EXPECT_EQ(look.button.cget("-foreground"), "white");
    EXPECT_EQ(look.button.cget("-command"), look.command);
    EXPECT_EQ(look.button.cget("-relief"), "raised");
    EXPECT_EQ(look.button.cget("-borderwidth"), "3");
    EXPECT_EQ(root.call({"pack", "info", look.button.path()}),
              "-in .button_frame -anchor center -expand 0 -fill none -ipadx 0 -ipady 0 -padx 20 -pady 0 -side left");
  }
  EXPECT_EQ(app.pressed_button, driver::Answer::None);
}

TEST(MessageWindow, EachButtonSaysSoAndClosesWithItsAnswer) {
  struct Case {
    bool continue_button;
    driver::Answer answer;
    std::string line;
  };
  for (const Case& c : {Case{true, driver::Answer::Continue, "続けるボタンが押されました。プログラムを継続します。\n"},
                        Case{false, driver::Answer::Quit, "終了ボタンが押されました。プログラムを終了します。\n"}}) {
    SCOPED_TRACE(c.line);
    tk::Root root;
    FileSelectorApp app(root, "❌ 問題のあるPDFファイル一覧:\n");
    const tk::Widget& button = c.continue_button ? app.continue_button : app.quit_button;
    // mainloop blocks until the window is gone, so the press is queued beforehand and runs once
    // the loop is idle.
    root.call({"after", "idle", button.path() + " invoke"});
    testsupport::capture_console();
    root.mainloop();
    EXPECT_EQ(testsupport::captured_out(), c.line);
    EXPECT_FALSE(root.exists());
    // The answer is held in the C++ object, not in Tk, and so outlives the window.
    EXPECT_EQ(app.pressed_button, c.answer);
  }
}

TEST(MessageWindow, CloseBoxClosesSilentlyWithNoButton) {
  tk::Root root;
  FileSelectorApp app(root, "message");
  // Capture starts after the build, so only what closing prints is compared.
  testsupport::capture_console();
  guitest::send_close_request(guitest::toplevel_id(root));
  ASSERT_TRUE(guitest::wait_until_gone(root));
  EXPECT_EQ(testsupport::captured_out(), "");
  EXPECT_EQ(app.pressed_button, driver::Answer::None);
}

}  // namespace
