#pragma once
// The window icon of a Root from a Windows icon (.ico) file.
#include <string>

#include "driver/tk/root.hpp"

namespace tk {

// Sets the icon of `root`'s main window from the .ico file at `ico_path`: on
// Windows through Tk's icon-bitmap command, which takes the file itself; elsewhere
// from the pictures inside the file, largest first. Throws Error with the reason
// when the file cannot be read or Tk cannot use it.
void set_window_icon(Root& root, const std::string& ico_path);

}  // namespace tk
