/*
 * Builds the settings window and turns what the user leaves in it into the RunSettings of one run.
 * Button presses arrive as Tcl commands that the constructor binds to the methods; the check boxes
 * and ratio fields keep their state in Tcl variables, the two chosen paths in optionals of the
 * object. The window leaves by finish() or on_closing(), which both destroy the root and so end
 * the event loop. Only then does read_settings() collect the state, and an absent path is what
 * tells the run that it was cancelled.
 */
#include "driver/m05select_folder.hpp"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "driver/tk/icon.hpp"
#include "platform/console.hpp"
#include "platform/paths.hpp"

namespace m05select_folder {

namespace {

// The notice's five lines; lines 3 to 5 say what the options do and give the licence.
const char* const kNoticeText =
    "機能：工事施工中における受発注者間の情報共有システムで取り扱う電子データを効率的に検査及び確認"
    "できるよう、構造化されたしおり付PDFファイルを作成します。\n"
    "\u3000\u3000\u3000具体的には、選択されたフォルダ内のすべてPDFファイルを結合し、ファイル名をしおり、"
    "フォルダ名を親しおりとして追加して一つのPDFファイルとして保存します。\n"
    "\u3000\u3000\u3000オプション：しおり名の末尾へのページ総数の追記、Word・Excel・PowerPointファイルの"
    "PDF変換と結合、しおりをクリックしたときの表示範囲の拡大縮小を選べます。\n"
    "\u3000\u3000\u3000倍率は3つ目のチェックを入れると横・縦それぞれ入力でき、0.1～2.0の間を0.05刻みで"
    "変えられます（1.00で等倍）。\n"
    "ライセンス：PDFの処理にMuPDF（GNU AGPL v3）を使用しています。本ソフトウェアもGNU AGPL v3の条件で"
    "配布されます。";

// The options shared by both ratio fields.
tk::Options spinbox_options(const tk::DoubleVar& variable) {
  // The fields start disabled to match scale_enable_var, which starts false;
  // toggle_scale_spinboxes() changes both from then on. An arrow press moves one step, so 1.00
  // becomes 1.05, and the format keeps two decimals.
  return {{"-from", "0.1"},      {"-to", "2.0"},  {"-increment", "0.05"},
          {"-format", "%0.2f"},  {"-width", "5"}, {"-textvariable", variable.name()},
          {"-state", "disabled"}};
}

// The ratio that `read` gives, when it is a finite number.
template <typename Read>
std::optional<double> finite_ratio(Read read) {
  // Two kinds of bad value end as nothing: text such as "abc" makes the read throw tk::Error,
  // while an infinite value reads as a double and then fails isfinite.
  try {
    const double value = read();
    if (std::isfinite(value)) return value;
  } catch (const tk::Error&) {
  }
  return std::nullopt;
}

// The path that the dialog `words` returns, or nothing when it was cancelled or when
// the close box destroyed the window under it. In that case Tk's dialog code fails
// on the gone application as it tidies up; the close has already cancelled the run,
// so its failure is no error of the run.
std::optional<std::string> ask_path(tk::Root& root, const std::vector<std::string>& words) {
  std::string path;
  try {
    path = root.call(words);
  } catch (const tk::Error&) {
    // Whether the application still exists tells the two failures apart. With the window alive the
    // dialog itself failed, and the bare throw passes the same error on.
    if (root.exists()) throw;
    return std::nullopt;
  }
  // Tk's file dialogs return an empty string on cancel, so an empty path never reaches the callers
  // as a choice.
  if (path.empty()) return std::nullopt;
  return path;
}

}  // namespace

// The order of creation matters: a parent widget comes before its children, and a variable before
// the widget that takes its name. The order of the pack calls sets the layout from top to bottom:
// buttons, options, notice.
FileSelectorApp::FileSelectorApp(tk::Root& root) : root(root) {
  const tk::Widget main = tk::Widget::main_window(root);
  root.call({"wm", "title", ".", "Tolvaro_v1.4.2 Trevaniq"});

  const std::string icon_path = resource_path("smallicon.ico");
  try {
    tk::set_window_icon(root, icon_path);
  } catch (const std::exception& e) {
    platform::print_line(std::string("アイコン設定に失敗しました: ") + e.what());
  }

  const tk::Widget frame(main, "frame", "frame", {{"-height", "60"}});
  frame.pack({{"-padx", "10"}, {"-pady", "5"}, {"-fill", "x"}});
  // Without this, pack would resize the frame to fit its children and the requested height of 60
  // would be lost.
  root.call({"pack", "propagate", frame.path(), "0"});

  const tk::Widget toggle_frame(main, "frame", "toggle_frame", {});
  toggle_frame.pack({{"-padx", "10"}, {"-pady", "5"}, {"-fill", "x"}});

  // These names are the strings that the -command options and the close box protocol use below, so
  // both sides must change together. Each lambda holds this object's address, so the object must
  // stay in place while Tk can still call it.
  root.create_command("select_folder", [this] { select_folder(); });
  root.create_command("select_save_file", [this] { select_save_file(); });
  root.create_command("toggle_scale_spinboxes", [this] { toggle_scale_spinboxes(); });
  root.create_command("finish", [this] { finish(); });
  root.create_command("on_closing", [this] { on_closing(); });

  // The check button writes 1 or 0 into the variable, and add_page() reads it from there; the
  // widget itself is never asked. The other two check boxes work the same way.
  add_page_var = tk::BooleanVar(root, "add_page_var", false);
  toggle_button = tk::Widget(toggle_frame, "checkbutton", "toggle_button",
                             {{"-text", "しおり名の語尾にしおりの下に含まれるページ総数を追記する"},
                              {"-variable", add_page_var.name()},
                              {"-onvalue", "1"},
                              {"-offvalue", "0"}});
  toggle_button.pack({{"-anchor", "w"}});

  convert_office_var = tk::BooleanVar(root, "convert_office_var", false);
  convert_office_button =
      tk::Widget(toggle_frame, "checkbutton", "convert_office_button",
                 {{"-text",
                   "Officeが入っていれば、Word・Excel・PowerPointファイルも PDF "
                   "に変換して結合する（暫定フォルダを作成するので、会議資料など100MB以下の資料にのみ使用）"},
                  {"-variable", convert_office_var.name()},
                  {"-onvalue", "1"},
                  {"-offvalue", "0"}});
  convert_office_button.pack({{"-anchor", "w"}});

  scale_enable_var = tk::BooleanVar(root, "scale_enable_var", false);
  scale_enable_button =
      tk::Widget(toggle_frame, "checkbutton", "scale_enable_button",
                 {{"-text", "しおりをクリック時のページの横縦33:21の表示エリアを下記の倍率で拡大縮小する。"},
                  {"-variable", scale_enable_var.name()},
                  {"-onvalue", "1"},
                  {"-offvalue", "0"},
                  {"-command", "toggle_scale_spinboxes"}});
  scale_enable_button.pack({{"-anchor", "w"}});

  const tk::Widget scale_frame(toggle_frame, "frame", "scale_frame", {});
  // A pair of numbers pads the two sides separately: 5 pixels above and none below here, none on
  // the left and 10 on the right for the y field.
  scale_frame.pack({{"-anchor", "w"}, {"-pady", "5 0"}});
  tk::Widget(scale_frame, "label", "scale_x_label", {{"-text", "横の倍率:"}}).pack({{"-side", "left"}});
  scale_x_var = tk::DoubleVar(root, "scale_x_var", 1.0);
  scale_x_spinbox = tk::Widget(scale_frame, "spinbox", "scale_x_spinbox", spinbox_options(scale_x_var));
  scale_x_spinbox.pack({{"-side", "left"}});
  tk::Widget(scale_frame, "label", "scale_y_label", {{"-text", "縦の倍率:"}}).pack({{"-side", "left"}});
  scale_y_var = tk::DoubleVar(root, "scale_y_var", 1.0);
  scale_y_spinbox = tk::Widget(scale_frame, "spinbox", "scale_y_spinbox", spinbox_options(scale_y_var));
  scale_y_spinbox.pack({{"-side", "left"}, {"-padx", "0 10"}});

  const tk::Widget frame2(main, "frame", "frame2", {});
  frame2.pack({{"-padx", "10"}, {"-pady", "15"}, {"-fill", "x"}});
  notice_label = tk::Widget(frame2, "label", "notice_label",
                            {{"-text", kNoticeText}, {"-anchor", "w"}, {"-justify", "left"}, {"-wraplength", "1150"}});
  notice_label.pack({{"-side", "left"}, {"-padx", "10"}});

  // The top row, left to right, each 10 pixels apart.
  const tk::Options in_row = {{"-side", "left"}, {"-padx", "10"}};
  // Both helpers pack the widget at once, so the order of the calls below is the order on screen.
  // They return it so that the member can configure it later.
  const auto button = [&frame, &in_row](const std::string& name, const std::string& text, const std::string& command) {
    const tk::Widget made(frame, "button", name, {{"-text", text}, {"-bg", "lightgray"}, {"-command", command}});
    made.pack(in_row);
    return made;
  };
  const auto path_label = [&frame, &in_row](const std::string& name) {
    const tk::Widget made(
        frame, "label", name,
        {{"-text", "未選択"}, {"-width", "30"}, {"-anchor", "w"}, {"-wraplength", "200"}, {"-justify", "left"}});
    made.pack(in_row);
    return made;
  };
  folder_button = button("folder_button", "フォルダを選択", "select_folder");
  folder_label = path_label("folder_label");
  file_button = button("file_button", "検査用PDF保存先", "select_save_file");
  file_label = path_label("file_label");
  run_button = button("run_button", "PDFファイル\n作成開始", "finish");

  selected_folder.reset();
  selected_file.reset();
  // Both dialogs open in this folder each time; a choice made in one does not change it.
  default_folder = platform::expand_user("~/Documents");
  // This replaces Tk's own handling, which would destroy the window at once; on_closing() has to
  // clear the paths first.
  root.call({"wm", "protocol", ".", "WM_DELETE_WINDOW", "on_closing"});
}

// The label and selected_folder change together, so the path on screen is the one the run
// receives. If the window was closed under the dialog, ask_path() gives nothing and the destroyed
// label is not touched.
void FileSelectorApp::select_folder() {
  const std::optional<std::string> folder =
      ask_path(root, {"tk_chooseDirectory", "-title", "フォルダを選択してください", "-initialdir", default_folder});
  if (folder) {
    folder_label.configure({{"-text", *folder}});
    selected_folder = folder;
  }
}

// The default extension matters later: driver::temp_pdf_path() drops the last four characters, so
// "report.pdf" gives "reporttemp.PDF" as the temporary file.
void FileSelectorApp::select_save_file() {
  // -filetypes takes a list of {description patterns} pairs; this one is a fixed Tcl list.
  const std::optional<std::string> file =
      ask_path(root, {"tk_getSaveFile", "-title", "保存するファイルを指定してください", "-defaultextension", ".pdf",
                      "-filetypes", "{PDFファイル *.pdf}", "-initialdir", default_folder, "-initialfile",
                      "検査用栞付結合データ.pdf"});
  if (file) {
    file_label.configure({{"-text", *file}});
    selected_file = file;
  }
}

// Tk updates the variable before it runs the check button's command, so get() already gives the
// new state.
void FileSelectorApp::toggle_scale_spinboxes() {
  const std::string state = scale_enable_var.get() ? "normal" : "disabled";
  scale_y_spinbox.configure({{"-state", state}});
  scale_x_spinbox.configure({{"-state", state}});
}

void FileSelectorApp::finish() {
  // A ratio the run cannot use keeps the window open, pointing at the field, so
  // that the user can correct it instead of losing the other choices.
  const bool x_ok = finite_ratio([this] { return scale_x(); }).has_value();
  const bool y_ok = finite_ratio([this] { return scale_y(); }).has_value();
  if (!x_ok || !y_ok) {
    // When both ratios are bad the x field is shown first, and the y field gets its turn at the
    // next press of the start button.
    const std::string& field = (!x_ok ? scale_x_spinbox : scale_y_spinbox).path();
    root.call({"bell"});
    root.call({"focus", field});
    // With the whole text selected, the next key typed replaces the bad value.
    root.call({field, "selection", "range", "0", "end"});
    return;
  }
  // The paths are not examined here: if either one is still absent, the run prints that it was
  // cancelled and returns 1.
  root.destroy();
}

void FileSelectorApp::on_closing() {
  platform::print_line("ウィンドウが閉じられました。");
  // Clearing both paths is what turns the close into a cancel; without it, paths chosen earlier
  // would start a run.
  selected_folder.reset();
  selected_file.reset();
  root.destroy();
}

// read_settings() calls these four after the window is destroyed, so they depend on the Tcl
// variables staying readable for as long as the tk::Root object lives.
bool FileSelectorApp::add_page() const { return add_page_var.get(); }
bool FileSelectorApp::convert_office() const { return convert_office_var.get(); }
double FileSelectorApp::scale_x() const { return scale_x_var.get(); }
double FileSelectorApp::scale_y() const { return scale_y_var.get(); }

driver::RunSettings read_settings(const FileSelectorApp& app) {
  driver::RunSettings settings;
  settings.folder_path = app.selected_folder;
  settings.output_file_path = app.selected_file;
  settings.add_page = app.add_page();
  settings.exist_w_e_file = app.convert_office();
  settings.xratio = finite_ratio([&app] { return app.scale_x(); }).value_or(1.0);
  settings.yratio = finite_ratio([&app] { return app.scale_y(); }).value_or(1.0);
  return settings;
}

driver::RunSettings select_folder_and_file() {
  // The root is declared first so that it is destroyed last, since app keeps a reference to it.
  // The settings are copied out while both still exist.
  tk::Root root;
  FileSelectorApp app(root);
  root.mainloop();
  return read_settings(app);
}

std::string resource_path(const std::string& relative_path) {
  // The base is the working directory, not the program's own folder, so the icon is found only
  // when the run starts where smallicon.ico lies.
  const std::string base_path = platform::current_directory();
  return platform::join(base_path, relative_path);
}

}  // namespace m05select_folder
