/*
 * Drives a Tk window from a test: from inside the interpreter by replacing dialog commands, and
 * from outside through a separate X connection. Answers are scripted before the dialog is opened,
 * and the recorded calls are read afterwards. A close request is only sent here; the window reacts
 * once its events are handled, as wait_until_gone does.
 */
#include "tests/gui/gui_support.hpp"

#include <X11/Xlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace guitest {

void script_dialog(tk::Root& root, const std::string& dialog, const std::vector<std::string>& answers) {
  root.set_var(dialog + "_answers", "");
  for (const std::string& answer : answers) {
    // lappend quotes each answer as one list element, so spaces or braces in a path survive.
    root.call({"lappend", dialog + "_answers", answer});
  }
  root.set_var(dialog + "_calls", "");
  // The generated procedure logs its arguments, then takes the first answer off the list. With
  // answers a and b, the calls return a, b, then "", because lindex on an empty list gives "". The
  // :: prefix is needed to reach the globals from inside the procedure.
  root.call({"proc", dialog, "args",
             "lappend ::" + dialog +
                 "_calls $args\n"
                 "set answer [lindex $::" +
                 dialog +
                 "_answers 0]\n"
                 "set ::" +
                 dialog + "_answers [lrange $::" + dialog +
                 "_answers 1 end]\n"
                 "return $answer"});
}

std::vector<std::string> dialog_calls(tk::Root& root, const std::string& dialog) {
  std::vector<std::string> calls;
  const int count = std::stoi(root.call({"llength", root.get_var(dialog + "_calls")}));
  for (int i = 0; i < count; ++i) {
    calls.push_back(root.call({"lindex", root.get_var(dialog + "_calls"), std::to_string(i)}));
  }
  return calls;
}

void send_close_request(unsigned long window) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) throw std::runtime_error("cannot open the X display");
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  // Waits until the server has processed the event before the connection is closed.
  XSync(display, False);
  XCloseDisplay(display);
}

unsigned long toplevel_id(tk::Root& root) {
  // Pending window work is finished first, so that the parent asked for below is the final one.
  root.call({"update"});
  // Tk puts the main window inside a wrapper window, which holds the title and
  // the protocols; with no window manager the wrapper is not reparented.
  const Window main = std::stoul(root.call({"winfo", "id", "."}), nullptr, 16);
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) throw std::runtime_error("cannot open the X display");
  Window root_window = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  XQueryTree(display, main, &root_window, &parent, &children, &count);
  if (children != nullptr) XFree(children);
  XCloseDisplay(display);
  return parent;
}

bool wait_until_gone(tk::Root& root, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (root.exists() && std::chrono::steady_clock::now() < deadline) {
    root.update();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Asked again after the loop, so a window that goes in the last round still counts as gone.
  return !root.exists();
}

WorkingFolder::WorkingFolder(bool with_icon, const std::string* icon_bytes)
    : previous_(std::filesystem::current_path().string()) {
  if (with_icon) {
    testsupport::write_file(folder_ / "smallicon.ico",
                            icon_bytes ? *icon_bytes : testsupport::read_file(project_icon_path()));
  }
  std::filesystem::current_path(folder_.path());
}

// The old directory is restored before the members are destroyed, so folder_ is no longer the
// working directory when it goes. The error_code overload reports a failure without throwing from
// the destructor.
WorkingFolder::~WorkingFolder() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
}

std::string project_icon_path() { return TOLVARO_SOURCE_DIR "/resources/smallicon.ico"; }

}  // namespace guitest
