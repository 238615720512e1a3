#pragma once
// One Tk root window: a Tcl interpreter of its own with Tk loaded, and its main
// window ".". A Root is the single owner of both; widgets, variables and commands
// borrow it and must not be used after it is gone. Only one Root exists at a time.
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

struct Tcl_Interp;
struct Tcl_Obj;
union _XEvent;

namespace tk {

// A failure reported by Tcl or Tk; what() is the interpreter's error text.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Root {
 public:
  // Creates the interpreter and the main window on the display named by DISPLAY.
  // Throws Error with Tk's text when Tcl or Tk cannot start (no display, say).
  Root();
  // Destroys the main window when it is still there and deletes the interpreter.
  ~Root();
  Root(const Root&) = delete;
  Root& operator=(const Root&) = delete;

  // Runs the command whose words are `words`, each passed as one word with no
  // substitution, in the global scope; returns its result. Throws Error with the
  // Tcl error text, or rethrows the exception of a C++ command that it ran.
  std::string call(const std::vector<std::string>& words);

  // Evaluates `script` as Tcl source in the global scope; returns its result.
  // Errors as for call().
  std::string eval(const std::string& script);

  // Makes the Tcl command `name` run `action`. An exception thrown by `action`
  // ends the Tcl code that ran it as an error and then reaches whoever ran that
  // code: call(), eval(), mainloop() or update(); Tcl code run by call() or eval()
  // that catches the error keeps it.
  void create_command(const std::string& name, std::function<void()> action);

  // Sets the global variable `name` to `value`.
  void set_var(const std::string& name, const std::string& value);
  // The value of the global variable `name`; throws Error when it does not exist.
  std::string get_var(const std::string& name) const;

  // True until the main window has been destroyed.
  bool exists() const { return main_window_ != nullptr; }

  // Handles events, waiting for them, until the main window is destroyed or quit()
  // is called. Rethrows at once the exception of a C++ command run by an event;
  // any other error that Tcl reports in the background is thrown as Error.
  void mainloop();
  // Makes a running mainloop() return once the current event is handled.
  void quit() { quit_requested_ = true; }
  // Handles every pending event without waiting, then returns. Errors as mainloop().
  void update();
  // Destroys the main window and every widget in it; nothing when already gone.
  void destroy();

  // The interpreter, for the rest of this layer.
  Tcl_Interp* interp() const { return interp_; }

 private:
  struct Command;
  static int run_command(void* command, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]);
  static int on_background_error(void* self, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]);
  static void on_main_window_event(void* self, _XEvent* event);
  std::string run(int status);
  void rethrow_pending();

  Tcl_Interp* interp_ = nullptr;
  void* main_window_ = nullptr;  // Tk_Window; cleared when Tk destroys it
  bool quit_requested_ = false;
  std::exception_ptr pending_;  // the first error of a command run by an event
  std::vector<std::unique_ptr<Command>> commands_;
};

}  // namespace tk
