#pragma once
// The settings window: the input folder, the output PDF file, three options and
// the start button. select_folder_and_file() opens it, waits until it is closed
// and returns what it held.
#include <optional>
#include <string>

#include "driver/tk/root.hpp"
#include "driver/tk/widgets.hpp"
#include "driver/dialogs.hpp"

namespace m05select_folder {

class FileSelectorApp {
 public:
  // Builds the window on `root`, which must outlive it. An icon that cannot be set
  // is reported on the console and the window keeps Tk's default; any other Tk
  // failure throws tk::Error.
  explicit FileSelectorApp(tk::Root& root);
  FileSelectorApp(const FileSelectorApp&) = delete;
  FileSelectorApp& operator=(const FileSelectorApp&) = delete;

  // The folder button: asks for the input folder; a cancelled dialog changes nothing.
  // The close box pressed while the dialog is open closes the window as on_closing()
  // does, and the dialog with it; that is no error.
  void select_folder();
  // The output file button: asks for the output PDF; cancelled or closed under, as
  // select_folder().
  void select_save_file();
  // The third check box: enables or disables both ratio fields as it is ticked.
  void toggle_scale_spinboxes();
  // The start button: closes the window, keeping every choice. While a ratio field
  // holds no finite number the window stays open with that field's text selected.
  void finish();
  // The close box: closes the window with both paths absent, so the run cancels.
  void on_closing();

  // The current state of the first and second check boxes.
  bool add_page() const;
  bool convert_office() const;
  // The ratio fields read as numbers; throw tk::Error when a field holds no number.
  double scale_x() const;
  double scale_y() const;

  tk::Root& root;
  tk::BooleanVar add_page_var;
  tk::BooleanVar convert_office_var;
  tk::BooleanVar scale_enable_var;
  tk::DoubleVar scale_x_var;
  tk::DoubleVar scale_y_var;
  tk::Widget toggle_button;
  tk::Widget convert_office_button;
  tk::Widget scale_enable_button;
  tk::Widget scale_x_spinbox;
  tk::Widget scale_y_spinbox;
  tk::Widget notice_label;
  tk::Widget folder_button;
  tk::Widget folder_label;
  tk::Widget file_button;
  tk::Widget file_label;
  tk::Widget run_button;
  std::optional<std::string> selected_folder;
  std::optional<std::string> selected_file;
  std::string default_folder;
};

// Opens the settings window in a Tk root of its own, runs its event loop until the
// window is gone and returns the settings it held. Throws tk::Error when Tk cannot
// start or fails.
driver::RunSettings select_folder_and_file();

// The settings of a window that has closed, as select_folder_and_file() returns
// them. A ratio that is not a finite number (left only by the close box, which
// cancels the run) comes back as 1.0.
driver::RunSettings read_settings(const FileSelectorApp& app);

// `relative_path` joined to the current working directory.
std::string resource_path(const std::string& relative_path);

}  // namespace m05select_folder
