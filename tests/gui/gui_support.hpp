#pragma once
// Helpers of the window tests: scripted answers for Tk's dialogs, the window
// manager's close request, a working directory for the icon, and the console.
#include <string>
#include <vector>

#include "driver/tk/root.hpp"
#include "tests/support/support.hpp"

namespace guitest {

// Replaces the Tk dialog command `dialog` (tk_chooseDirectory, tk_getSaveFile) in
// `root` by one that returns `answers` in turn ("" once they run out) and appends
// its arguments, as a Tcl list, to the global list variable `<dialog>_calls`.
void script_dialog(tk::Root& root, const std::string& dialog, const std::vector<std::string>& answers);

// The arguments of each call of a scripted `dialog`, as Tcl lists.
std::vector<std::string> dialog_calls(tk::Root& root, const std::string& dialog);

// Sends the close request (WM_DELETE_WINDOW) to the top-level window with X id
// `window`, as a window manager does for the close box.
void send_close_request(unsigned long window);

// The X id of the window that holds `root`'s title and protocols (its wrapper).
unsigned long toplevel_id(tk::Root& root);

// Handles `root`'s events until its main window is gone or `seconds` pass;
// true when it is gone.
bool wait_until_gone(tk::Root& root, double seconds = 5);

// While it lives, the working directory is a fresh folder, holding the program's
// icon file when `with_icon` and `icon_bytes` when given; the old one is restored.
class WorkingFolder {
 public:
  explicit WorkingFolder(bool with_icon, const std::string* icon_bytes = nullptr);
  ~WorkingFolder();
  const std::string& path() const { return folder_.path(); }

 private:
  testsupport::TempDir folder_;
  std::string previous_;
};

// The program's own icon file in the source tree.
std::string project_icon_path();

}  // namespace guitest
