/*
 * Turns calls on widget and variable handles into Tcl commands and variable accesses of their
 * Root. A handle holds only a Root pointer and a name, so each read asks Tcl afresh and sees what
 * the user or a script has changed. Typed variables are stored as text and parsed by Tcl on
 * reading.
 */
#include "driver/tk/widgets.hpp"

#include <tcl.h>

#include "driver/tk/tcl_text.hpp"

namespace tk {

namespace {

// The value of the variable `name` read by `read`, one of Tcl's Tcl_Get*FromObj.
template <typename T, typename Read>
T read_var(Root& root, const std::string& name, Read read) {
  Tcl_Obj* text = detail::new_text_obj(root.get_var(name));
  Tcl_IncrRefCount(text);
  T value{};
  const int status = read(root.interp(), text, &value);
  Tcl_DecrRefCount(text);
  // The reader leaves its message in the interpreter's result. The object is released before this
  // check, so the throw leaks nothing.
  if (status != TCL_OK) throw Error(detail::text_of(Tcl_GetObjResult(root.interp())));
  return value;
}

// `command` followed by every option name and value in order.
std::vector<std::string> with_options(std::vector<std::string> command, const Options& options) {
  for (const auto& [option, value] : options) {
    command.push_back(option);
    command.push_back(value);
  }
  return command;
}

}  // namespace

Widget::Widget(const Widget& parent, const std::string& kind, const std::string& name, const Options& options)
    : root_(parent.root_), path_(parent.path_ == "." ? "." + name : parent.path_ + "." + name) {
  // Under ".", the name "ok" gives ".ok"; under ".box" it gives ".box.ok". The main window's dot
  // is not doubled.
  root_->call(with_options({kind, path_}, options));
}

Widget Widget::main_window(Root& root) { return Widget(root, "."); }

void Widget::pack(const Options& options) const { root_->call(with_options({"pack", path_}, options)); }

void Widget::configure(const Options& options) const { root_->call(with_options({path_, "configure"}, options)); }

std::string Widget::cget(const std::string& option) const { return root_->call({path_, "cget", option}); }

Variable::Variable(Root& root, std::string name, const std::string& value) : root_(&root), name_(std::move(name)) {
  set_text(value);
}

std::string Variable::text() const { return root_->get_var(name_); }

void Variable::set_text(const std::string& value) const { root_->set_var(name_, value); }

BooleanVar::BooleanVar(Root& root, std::string name, bool value) : Variable(root, std::move(name), value ? "1" : "0") {}

// Tcl's boolean reader fills an int and also accepts words such as "yes" and "off".
bool BooleanVar::get() const { return read_var<int>(*root_, name_, Tcl_GetBooleanFromObj) != 0; }

// The base class first creates the variable empty; then Tcl itself formats the number, so its own
// parser can read the text back.
DoubleVar::DoubleVar(Root& root, std::string name, double value) : Variable(root, std::move(name), "") {
  Tcl_Obj* number = Tcl_NewDoubleObj(value);
  Tcl_IncrRefCount(number);
  set_text(detail::text_of(number));
  Tcl_DecrRefCount(number);
}

double DoubleVar::get() const { return read_var<double>(*root_, name_, Tcl_GetDoubleFromObj); }

}  // namespace tk
