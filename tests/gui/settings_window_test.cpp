// The settings window on a real Tk root: its widgets as built, its commands
// invoked through the widgets, Tk's dialogs answered by scripts, and the settings
// read after the window is gone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "driver/m05select_folder.hpp"
#include "platform/paths.hpp"
#include "tests/gui/gui_support.hpp"
#include "tests/support/console_capture.hpp"

namespace {

using m05select_folder::FileSelectorApp;

// Drives the settings window through its widgets and checks what read_settings gives once the
// window is gone. A test sets the dialog answers, calls open() to build a fresh window, invokes
// widgets and types ratios, and ends with start() or a close request. The answers and
// scripted_dialogs take effect inside open(), so they must be set before it. The app object
// outlives its Tk window, and the settings are read from it afterwards. The tests that vary the
// icon or need no window make their own working folder instead of using the fixture.
class SettingsWindow : public ::testing::Test {
 protected:
  // The working folder is made with an icon, so that building the window prints no icon warning
  // and open() can be expected to return an empty string.
  SettingsWindow() : folder_(true) {}

  // Builds the window with the console captured; returns what the build printed.
  std::string open() {
    // The app is built on the root and therefore goes first. Some tests call open() in a loop, and
    // this order also makes sure that the old window is gone before a new root is made.
    app.reset();
    root.reset();
    testsupport::capture_console();
    root = std::make_unique<tk::Root>();
    app = std::make_unique<FileSelectorApp>(*root);
    // Scripts belong to one root, so they are installed again for each new one. With the flag off,
    // Tk's own dialogs open.
    if (scripted_dialogs) {
      guitest::script_dialog(*root, "tk_chooseDirectory", folder_answers);
      guitest::script_dialog(*root, "tk_getSaveFile", file_answers);
    }
    return testsupport::captured_out();
  }

  // Runs a widget's command as a click would.
  void invoke(const tk::Widget& widget) { root->call({widget.path(), "invoke"}); }

  // Replaces a ratio field's text as typing would.
  void type(const tk::Widget& spinbox, const std::string& text) {
    // Tk ignores delete and insert on a disabled spinbox, so this changes the text only after the
    // third box has been ticked.
    root->call({spinbox.path(), "delete", "0", "end"});
    root->call({spinbox.path(), "insert", "0", text});
  }

  // Presses the start button and returns the settings once the window is gone.
  driver::RunSettings start() {
    invoke(app->run_button);
    // EXPECT rather than ASSERT, because ASSERT needs a function returning void. When the start is
    // refused the test is marked failed and the settings are still read.
    EXPECT_FALSE(root->exists());
    return m05select_folder::read_settings(*app);
  }

  // One answer for each time the dialog opens, in order. An empty string is what Tk returns for a
  // cancelled dialog.
  std::vector<std::string> folder_answers{"/data/工事/資料"};
  std::vector<std::string> file_answers{"/out/検査用栞付結合データ.pdf"};
  bool scripted_dialogs = true;
  // Declared before app, since members are destroyed in reverse order and the app must go before
  // its root.
  std::unique_ptr<tk::Root> root;
  std::unique_ptr<FileSelectorApp> app;

 private:
  guitest::WorkingFolder folder_;
};

TEST_F(SettingsWindow, IsBuiltAsLaidDown) {
  EXPECT_EQ(open(), "");
  tk::Root& r = *root;
  EXPECT_EQ(r.call({"wm", "title", "."}), "Tolvaro_v1.4.2 Trevaniq");
  EXPECT_EQ(r.call({"wm", "protocol", ".", "WM_DELETE_WINDOW"}), "on_closing");
  EXPECT_EQ(r.call({"pack", "slaves", "."}), ".frame .toggle_frame .frame2");
  // With propagation off the frame keeps its own height of 60 instead of fitting its children,
  // which is what holds the top row steady when a long path wraps.
  EXPECT_EQ(r.call({"pack", "propagate", ".frame"}), "0");
  EXPECT_EQ(r.call({".frame", "cget", "-height"}), "60");
  EXPECT_EQ(r.call({"pack", "slaves", ".frame"}),
            ".frame.folder_button .frame.folder_label .frame.file_button .frame.file_label .frame.run_button");
  EXPECT_EQ(r.call({"pack", "slaves", ".toggle_frame"}),
            ".toggle_frame.toggle_button .toggle_frame.convert_office_button "
            ".toggle_frame.scale_enable_button .toggle_frame.scale_frame");

  // One row is one check. The option "pack" compares the whole pack info answer; other options are
  // read with cget.
  struct Expect {
    std::string path, option, value;
  };
  const std::string sx = app->scale_x_spinbox.path(), sy = app->scale_y_spinbox.path();
  const std::vector<Expect> expected = {
      {".frame", "pack", "-in . -anchor center -expand 0 -fill x -ipadx 0 -ipady 0 -padx 10 -pady 5 -side top"},
      {".toggle_frame", "pack", "-in . -anchor center -expand 0 -fill x -ipadx 0 -ipady 0 -padx 10 -pady 5 -side top"},
      {".frame2", "pack", "-in . -anchor center -expand 0 -fill x -ipadx 0 -ipady 0 -padx 10 -pady 15 -side top"},
      {app->toggle_button.path(), "-text", "しおり名の語尾にしおりの下に含まれるページ総数を追記する"},
      {app->toggle_button.path(), "-variable", "add_page_var"},
      {app->toggle_button.path(), "pack",
       "-in .toggle_frame -anchor w -expand 0 -fill none -ipadx 0 -ipady 0 -padx 0 -pady 0 -side top"},
      {app->convert_office_button.path(), "-text",
       "Officeが入っていれば、Word・Excel・PowerPointファイルも PDF "
       "に変換して結合する（暫定フォルダを作成するので、会議資料など100MB以下の資料にのみ使用）"},
      {app->convert_office_button.path(), "-variable", "convert_office_var"},
      {app->convert_office_button.path(), "-command", ""},
      {app->scale_enable_button.path(), "-text",
       "しおりをクリック時のページの横縦33:21の表示エリアを下記の倍率で拡大縮小する。"},
      {app->scale_enable_button.path(), "-command", "toggle_scale_spinboxes"},
      {".toggle_frame.scale_frame", "pack",
       "-in .toggle_frame -anchor w -expand 0 -fill none -ipadx 0 -ipady 0 -padx 0 -pady {5 0} -side top"},
      {".toggle_frame.scale_frame.scale_x_label", "-text", "横の倍率:"},
      {".toggle_frame.scale_frame.scale_y_label", "-text", "縦の倍率:"},
      {sx, "-from", "0.1"},
      {sx, "-to", "2.0"},
      {sx, "-increment", "0.05"},
      {sx, "-format", "%0.2f"},
      {sx, "-width", "5"},
      {sx, "-state", "disabled"},
      {sx, "-textvariable", "scale_x_var"},
      {sy, "-from", "0.1"},
      {sy, "-to", "2.0"},
      {sy, "-increment", "0.05"},
      {sy, "-format", "%0.2f"},
      {sy, "-width", "5"},
      {sy, "-state", "disabled"},
      {sy, "-textvariable", "scale_y_var"},
      {sx, "pack",
       "-in .toggle_frame.scale_frame -anchor center -expand 0 -fill none -ipadx 0 -ipady 0 -padx 0 -pady 0 -side "
       "left"},
      {sy, "pack",
       "-in .toggle_frame.scale_frame -anchor center -expand 0 -fill none -ipadx 0 -ipady 0 -padx {0 10} -pady 0 -side "
       "left"},
      {app->notice_label.path(), "-anchor", "w"},
      {app->notice_label.path(), "-justify", "left"},
      {app->notice_label.path(), "-wraplength", "1150"},
      {app->notice_label.path(), "pack",
       "-in .frame2 -anchor center -expand 0 -fill none -ipadx 0 -ipady 0 -padx 10 -pady 0 -side left"},
      {app->folder_button.path(), "-text", "フォルダを選択"},
      {app->folder_button.path(), "-background", "lightgray"},
      {app->folder_button.path(), "-command", "select_folder"},
      {app->file_button.path(), "-text", "検査用PDF保存先"},
      {app->file_button.path(), "-background", "lightgray"},
      {app->file_button.path(), "-command", "select_save_file"},
      {app->run_button.path(), "-text", "PDFファイル\n作成開始"},
      {app->run_button.path(), "-background", "lightgray"},
      {app->run_button.path(), "-command", "finish"},
      {app->run_button.path(), "pack",
       "-in .frame -anchor center -expand 0 -fill none -ipadx 0 -ipady 0 -padx 10 -pady 0 -side left"},
  };
  for (const tk::Widget* label : {&app->folder_label, &app->file_label}) {
    EXPECT_EQ(label->cget("-text"), "未選択");
    EXPECT_EQ(label->cget("-width"), "30");
    EXPECT_EQ(label->cget("-anchor"), "w");
    EXPECT_EQ(label->cget("-wraplength"), "200");
    EXPECT_EQ(label->cget("-justify"), "left");
  }
  for (const Expect& e : expected) {
    const std::string actual =
        e.option == "pack" ? r.call({"pack", "info", e.path}) : r.call({e.path, "cget", e.option});
    EXPECT_EQ(actual, e.value) << e.path << " " << e.option;
  }

  const std::vector<std::string> notice = testsupport::lines(app->notice_label.cget("-text"));
  // ASSERT, because the lines below index into the list.
  ASSERT_EQ(notice.size(), 5u);
  EXPECT_EQ(notice[0],
            "機能：工事施工中における受発注者間の情報共有システムで取り扱う電子データを効率的に検査及び確認"
            "できるよう、構造化されたしおり付PDFファイルを作成します。");
  EXPECT_EQ(notice[1],
            "\u3000\u3000\u3000具体的には、選択されたフォルダ内のすべてPDFファイルを結合し、ファイル名をしおり、"
            "フォルダ名を親しおりとして追加して一つのPDFファイルとして保存します。");

  // Real sizes exist only after Tk has processed its pending layout; the checks above read
  // configured values and need no update.
  r.update();
  EXPECT_EQ(r.call({"winfo", "height", ".frame"}), "60");
  EXPECT_EQ(app->scale_x_spinbox.cget("-state"), "disabled");
  // The starting ratio 1.0 appears as "1.00" through the field's two-decimal format.
  EXPECT_EQ(r.call({sx, "get"}), "1.00");
  EXPECT_EQ(app->default_folder, platform::expand_user("~") + "/Documents");
  EXPECT_FALSE(app->selected_folder);
  EXPECT_FALSE(app->selected_file);
}

TEST_F(SettingsWindow, BothPathsThenStartGivesThemWithTheDefaults) {
  open();
  // Started after open() and ended after start(), so the silence checked below covers both dialogs
  // and the start button.
  testsupport::capture_console();
  invoke(app->folder_button);
  invoke(app->file_button);
  EXPECT_EQ(app->folder_label.cget("-text"), "/data/工事/資料");
  EXPECT_EQ(app->file_label.cget("-text"), "/out/検査用栞付結合データ.pdf");
  const std::string documents = platform::expand_user("~/Documents");
  // Comparing with a one-element list also proves that the dialog was opened exactly once.
  EXPECT_EQ(guitest::dialog_calls(*root, "tk_chooseDirectory"),
            std::vector<std::string>{"-title フォルダを選択してください -initialdir " + documents});
  EXPECT_EQ(guitest::dialog_calls(*root, "tk_getSaveFile"),
            std::vector<std::string>{"-title 保存するファイルを指定してください -defaultextension .pdf "
                                     "-filetypes {{PDFファイル *.pdf}} -initialdir " +
                                     documents + " -initialfile 検査用栞付結合データ.pdf"});

  const driver::RunSettings settings = start();
  EXPECT_EQ(testsupport::captured_out(), "");
  EXPECT_EQ(settings.folder_path, "/data/工事/資料");
  EXPECT_EQ(settings.output_file_path, "/out/検査用栞付結合データ.pdf");
  EXPECT_FALSE(settings.add_page);
  EXPECT_FALSE(settings.exist_w_e_file);
  EXPECT_EQ(settings.xratio, 1.0);
  EXPECT_EQ(settings.yratio, 1.0);
}

TEST_F(SettingsWindow, CloseBoxAfterBothPathsCancels) {
  open();
  invoke(app->folder_button);
  invoke(app->file_button);
  // Ticked to show that closing drops the two paths but keeps the other options.
  invoke(app->toggle_button);
  testsupport::capture_console();
  guitest::send_close_request(guitest::toplevel_id(*root));
  // The request comes back through the display as an event, so the window is not yet gone when the
  // send returns.
  ASSERT_TRUE(guitest::wait_until_gone(*root));
  EXPECT_EQ(testsupport::captured_out(), "ウィンドウが閉じられました。\n");
  const driver::RunSettings settings = m05select_folder::read_settings(*app);
  EXPECT_FALSE(settings.folder_path);
  EXPECT_FALSE(settings.output_file_path);
  EXPECT_TRUE(settings.add_page);
}

// Tk's own dialogs: the window manager's close request reaches the settings window
// while the dialog holds its grab, as when the user presses the close box then.
TEST_F(SettingsWindow, CloseBoxWhileADialogIsOpenCancelsAsWithout) {
  // Must precede open(), which would otherwise replace Tk's dialogs with scripts.
  scripted_dialogs = false;
  struct Case {
    const char* dialog;
    // A pointer to member, because open() builds a new app in each round and no widget exists yet
    // when the table is made.
    tk::Widget FileSelectorApp::*button;
  };
  for (const Case& c : {Case{".__tk_choosedir", &FileSelectorApp::folder_button},
                        Case{".__tk_filedialog", &FileSelectorApp::file_button}}) {
    SCOPED_TRACE(c.dialog);
    open();
    const unsigned long window = guitest::toplevel_id(*root);
    // The id is captured by value, so the command needs nothing from the root when it runs inside
    // the dialog's event loop.
    root->create_command("press_close_box", [window] { guitest::send_close_request(window); });
    // Waits, within the dialog's own event loop, until the dialog is up and holds the grab.
    root->eval(std::string("proc close_under_dialog {tries} {\n"
                           "  if {[grab current] eq {") +
               c.dialog +
               "} || $tries == 0} {\n"
               "    set ::dialog_was_open [expr {[grab current] ne {}}]\n"
               "    press_close_box\n"
               "  } else {after 20 [list close_under_dialog [incr tries -1]]}\n"
               "}\n"
               "after 20 {close_under_dialog 250}");
    testsupport::capture_console();
    testing::internal::CaptureStderr();
    // This call returns only after the dialog has ended, which here happens because the close
    // request arrives while it is open. The command then resumes with its window already destroyed
    // and must not raise an error.
    EXPECT_NO_THROW(invoke(app.get()->*c.button)) << c.dialog;
    const std::string printed = testsupport::captured_out();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.dialog;
    EXPECT_EQ(printed, "ウィンドウが閉じられました。\n") << c.dialog;
    // Tcl variables can still be read through the root after the window is destroyed.
    EXPECT_EQ(root->get_var("dialog_was_open"), "1") << c.dialog;
    EXPECT_FALSE(root->exists()) << c.dialog;
    const driver::RunSettings settings = m05select_folder::read_settings(*app);
    EXPECT_FALSE(settings.folder_path) << c.dialog;
    EXPECT_FALSE(settings.output_file_path) << c.dialog;
  }
}

// The start button does not insist on the paths; the window closes and both are left without a
// value.
TEST_F(SettingsWindow, StartWithNothingChosenGivesBothAbsentSilently) {
  open();
  testsupport::capture_console();
  const driver::RunSettings settings = start();
  EXPECT_EQ(testsupport::captured_out(), "");
  EXPECT_FALSE(settings.folder_path);
  EXPECT_FALSE(settings.output_file_path);
}

TEST_F(SettingsWindow, CancelledDialogsKeepTheEarlierChoice) {
  folder_answers = {"/first", ""};
  file_answers = {"/first.pdf", ""};
  open();
  // The first round takes the real answers and the second the empty ones, so a cancel that
  // overwrote the choice would show in the labels and in the settings.
  for (int i = 0; i < 2; ++i) {
    invoke(app->folder_button);
    invoke(app->file_button);
  }
  EXPECT_EQ(app->folder_label.cget("-text"), "/first");
  EXPECT_EQ(app->file_label.cget("-text"), "/first.pdf");
  const driver::RunSettings settings = start();
  EXPECT_EQ(settings.folder_path, "/first");
  EXPECT_EQ(settings.output_file_path, "/first.pdf");
}

TEST_F(SettingsWindow, OptionsAndRatiosAreReturnedWhateverTheThirdBox) {
  open();
  // Record the order in which the fields are switched.
  root->eval(
      "set ::switched {}\n"
      "foreach w {.toggle_frame.scale_frame.scale_x_spinbox .toggle_frame.scale_frame.scale_y_spinbox} {"
      "  trace add execution $w enter {apply {{cmd op} {"
      "    if {[lindex $cmd 1] eq {configure}} {lappend ::switched [lindex $cmd 0]}}}}"
      "}");
  invoke(app->toggle_button);
  invoke(app->convert_office_button);
  invoke(app->scale_enable_button);
  EXPECT_EQ(app->scale_x_spinbox.cget("-state"), "normal");
  EXPECT_EQ(app->scale_y_spinbox.cget("-state"), "normal");
  // Typed while the fields are enabled. Unticking the box afterwards disables them but leaves the
  // text, so 1.50 and 0.75 are still returned.
  type(app->scale_x_spinbox, "1.50");
  type(app->scale_y_spinbox, "0.75");
  invoke(app->scale_enable_button);
  EXPECT_EQ(app->scale_x_spinbox.cget("-state"), "disabled");
  EXPECT_EQ(app->scale_y_spinbox.cget("-state"), "disabled");
  // Each press of the third box configures the vertical field first and then the horizontal one,
  // so ticking and unticking gives y, x, y, x. Typing uses insert and delete, which the trace does
  // not record.
  EXPECT_EQ(root->get_var("switched"),
            ".toggle_frame.scale_frame.scale_y_spinbox .toggle_frame.scale_frame.scale_x_spinbox "
            ".toggle_frame.scale_frame.scale_y_spinbox .toggle_frame.scale_frame.scale_x_spinbox");
  const driver::RunSettings settings = start();
  EXPECT_TRUE(settings.add_page);
  EXPECT_TRUE(settings.exist_w_e_file);
  // 1.5 and 0.75 have exact binary forms, so comparing doubles for equality is sound here.
  EXPECT_EQ(settings.xratio, 1.5);
  EXPECT_EQ(settings.yratio, 0.75);
}

TEST_F(SettingsWindow, DisabledFieldsCannotChangeAndArrowsStayInRange) {
  open();
  // Neither the arrows nor typing may alter a disabled field, so both still read 1.00 below.
  root->call({app->scale_x_spinbox.path(), "invoke", "buttonup"});
  type(app->scale_y_spinbox, "1.7");
  EXPECT_EQ(root->call({app->scale_x_spinbox.path(), "get"}), "1.00");
  EXPECT_EQ(root->call({app->scale_y_spinbox.path(), "get"}), "1.00");

  invoke(app->scale_enable_button);
  type(app->scale_x_spinbox, "1.95");
  // From 1.95 the first step of 0.05 reaches 2.00 and the next two stay there. Below, 0.15
  // likewise drops to 0.10 and stops.
  for (int i = 0; i < 3; ++i) root->call({app->scale_x_spinbox.path(), "invoke", "buttonup"});
  type(app->scale_y_spinbox, "0.15");
  for (int i = 0; i < 3; ++i) root->call({app->scale_y_spinbox.path(), "invoke", "buttondown"});
  EXPECT_EQ(root->call({app->scale_x_spinbox.path(), "get"}), "2.00");
  EXPECT_EQ(root->call({app->scale_y_spinbox.path(), "get"}), "0.10");
}

// The limits 0.1 and 2.0 bind the arrows only: typed text is not clamped, so 3.5 and 0 come back
// as they are.
TEST_F(SettingsWindow, TypedNumbersOutsideTheRangeAreReturnedUnchanged) {
  open();
  invoke(app->scale_enable_button);
  type(app->scale_x_spinbox, "3.5");
  type(app->scale_y_spinbox, "0");
  const driver::RunSettings settings = start();
  EXPECT_EQ(settings.xratio, 3.5);
  EXPECT_EQ(settings.yratio, 0.0);
}

TEST_F(SettingsWindow, StartRefusesARatioThatIsNoFiniteNumber) {
  // Covers plain text, an empty field, a value that many number parsers accept although it is not
  // finite, and a decimal comma.
  for (const std::string text : {"abc", "", "inf", "1,5"}) {
    open();
    invoke(app->scale_enable_button);
    type(app->scale_y_spinbox, text);
    root->update();
    invoke(app->run_button);
    // ASSERT, because everything after this line talks to a window that must still exist.
    ASSERT_TRUE(root->exists()) << text;
    // Asks which widget the toplevel would give the focus to, so the check does not depend on the
    // display having made this window active.
    EXPECT_EQ(root->call({"focus", "-lastfor", "."}), app->scale_y_spinbox.path());
    // The refused text is selected, ready to be overtyped. An empty field has nothing to select,
    // hence "0" for that case.
    EXPECT_EQ(root->call({app->scale_y_spinbox.path(), "selection", "present"}), text.empty() ? "0" : "1");
    // The refusal must leave the window usable: correcting the field lets the same start button
    // finish.
    type(app->scale_y_spinbox, "1.25");
    const driver::RunSettings settings = start();
    EXPECT_EQ(settings.yratio, 1.25);
  }
}

TEST_F(SettingsWindow, CloseBoxWithARatioThatIsNoNumberGivesTheDefault) {
  open();
  invoke(app->scale_enable_button);
  type(app->scale_x_spinbox, "abc");
  testsupport::capture_console();
  // Runs the registered close handler directly, without the window manager, so the window is gone
  // as soon as this returns.
  root->eval(root->call({"wm", "protocol", ".", "WM_DELETE_WINDOW"}));
  // Ends the capture; the text itself is checked in other tests.
  testsupport::captured_out();
  ASSERT_FALSE(root->exists());
  // The unusable text remains in the field and the accessor still throws, so the 1.0 below shows
  // that read_settings falls back by itself. Closing must not fail over a ratio that will not be
  // used.
  EXPECT_THROW(app->scale_x(), tk::Error);
  const driver::RunSettings settings = m05select_folder::read_settings(*app);
  EXPECT_FALSE(settings.folder_path);
  EXPECT_EQ(settings.xratio, 1.0);
}

TEST_F(SettingsWindow, LongPathWrapsInsideTheFixedTopRow) {
  // More than 400 characters, far beyond what a label wrapping at 200 pixels can show within the
  // row.
  folder_answers = {"/data/" + std::string(300, 'a') + "/工事資料/" + std::string(100, 'b')};
  open();
  invoke(app->folder_button);
  root->update();
  EXPECT_EQ(root->call({"winfo", "height", ".frame"}), "60");
  // reqheight is the height the label would like. It exceeds 60 while the frame above stays at 60,
  // so the text has wrapped and been cut off rather than stretching the row.
  EXPECT_GT(std::stoi(root->call({"winfo", "reqheight", app->folder_label.path()})), 60);
  const driver::RunSettings settings = start();
  // The label shows only part of the path, but the settings carry all of it.
  EXPECT_EQ(settings.folder_path, folder_answers[0]);
}

// A bad icon costs one console line and nothing more. The cases are no file, a file with unusable
// content, and a usable icon, for which an empty line means that nothing may be printed.
TEST(SettingsWindowIcon, MissingOrUnusableIconIsReportedAndTheWindowWorks) {
  const std::string garbage = "not an icon";
  struct Case {
    bool with_icon;
    const std::string* bytes;
    std::string line;
  };
  for (const Case& c : {Case{false, nullptr, "No such file or directory"},
                        Case{true, &garbage, "is not a usable icon file: not an icon file"}, Case{true, nullptr, ""}}) {
    SCOPED_TRACE(testing::Message() << "icon " << (c.with_icon ? "present" : "missing") << ", line \"" << c.line
                                    << "\"");
    // Comes before the app, because the icon is looked for in the current directory while the
    // window is being built.
    guitest::WorkingFolder folder(c.with_icon, c.bytes);
    tk::Root root;
    testsupport::capture_console();
    FileSelectorApp app(root);
    const std::string printed = testsupport::captured_out();
    if (c.line.empty()) {
      EXPECT_EQ(printed, "");
    } else {
      const std::string path = platform::join(platform::current_directory(), "smallicon.ico");
      // Searching backwards from position 0 can match only at the start, so this checks the
      // prefix.
      EXPECT_EQ(printed.rfind("アイコン設定に失敗しました: ", 0), 0u) << printed;
      EXPECT_NE(printed.find(path), std::string::npos) << printed;
      EXPECT_NE(printed.find(c.line), std::string::npos) << printed;
      EXPECT_EQ(testsupport::lines(printed).size(), 1u);
    }
    // Start still closes the window, which shows that the icon failure did not stop the build
    // halfway.
    root.call({app.run_button.path(), "invoke"});
    EXPECT_FALSE(root.exists());
  }
}

// The folder is made without an icon: the path is put together from the current directory whether
// or not the file exists.
TEST(SettingsWindowPaths, ResourcePathIsInTheWorkingDirectory) {
  guitest::WorkingFolder folder(false);
  EXPECT_EQ(m05select_folder::resource_path("smallicon.ico"), platform::current_directory() + "/smallicon.ico");
}

}  // namespace
