#pragma once
// What the run needs of its two Tk dialogs (the settings window and the message
// window), as plain functions, so that the run can be driven by the Tk dialogs, by
// tests and by the benchmark alike.
#include <functional>
#include <optional>
#include <string>

#include "sources/message_window.hpp"

namespace driver {

// What the settings window returns, in its order.
struct RunSettings {
  std::optional<std::string> folder_path;
  std::optional<std::string> output_file_path;
  bool add_page = false;
  bool exist_w_e_file = false;
  double xratio = 1.0;
  double yratio = 1.0;
};

using sources::Answer;
using sources::MessageWindow;
using sources::QuitRun;

struct Dialogs {
  std::function<RunSettings()> select_folder_and_file;
  MessageWindow message;
};

}  // namespace driver
