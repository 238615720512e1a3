#pragma once
// The message window: one text above the buttons "続ける" and "終了". main() shows
// it and reports which button was pressed, or that the close box was used.
#include <string>

#include "driver/tk/root.hpp"
#include "driver/tk/widgets.hpp"
#include "driver/dialogs.hpp"

namespace m06finish_message {

class FileSelectorApp {
 public:
  // Builds the window showing `message` on `root`, which must outlive it. Throws
  // tk::Error when Tk fails.
  FileSelectorApp(tk::Root& root, const std::string& message);
  FileSelectorApp(const FileSelectorApp&) = delete;
  FileSelectorApp& operator=(const FileSelectorApp&) = delete;

  // The "続ける" and "終了" buttons: each says so on the console, records itself in
  // pressed_button and closes the window.
  void on_continue_button_click();
  void on_quit_button_click();

  tk::Root& root;
  tk::Widget status_label;
  tk::Widget continue_button;
  tk::Widget quit_button;
  // Answer::None until a button is pressed; the close box leaves it so.
  driver::Answer pressed_button = driver::Answer::None;
};

// Shows `message` in a Tk root of its own until a button is pressed or the window
// is closed, and returns the answer. Throws tk::Error when Tk cannot start or fails.
driver::Answer main(const std::string& message);

}  // namespace m06finish_message
