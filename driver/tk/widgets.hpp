#pragma once
// Handles to the widgets and variables of one Root, by their Tcl names. A handle
// owns nothing: the widget lives until its window is destroyed, the variable as
// long as the Root. Every call throws Error with Tk's text when Tk refuses it.
#include <string>
#include <utility>
#include <vector>

#include "driver/tk/root.hpp"

namespace tk {

// Option names and values in the order Tk receives them: {{"-text", "OK"}, ...}.
using Options = std::vector<std::pair<std::string, std::string>>;

class Widget {
 public:
  Widget() = default;
  // Makes a widget of the Tk class command `kind` ("frame", "button", ...) named
  // `name` inside `parent`, with `options`.
  Widget(const Widget& parent, const std::string& kind, const std::string& name, const Options& options);

  // The main window "." of `root`.
  static Widget main_window(Root& root);

  const std::string& path() const { return path_; }
  // Packs the widget into its parent with `options` ("-side", "-padx", ...).
  void pack(const Options& options) const;
  // Changes the given options.
  void configure(const Options& options) const;
  // The current value of `option`.
  std::string cget(const std::string& option) const;

 private:
  Widget(Root& root, std::string path) : root_(&root), path_(std::move(path)) {}

  Root* root_ = nullptr;
  std::string path_;
};

// A global Tcl variable of a Root, made with a value; widgets bind to it by name().
class Variable {
 public:
  Variable() = default;
  Variable(Root& root, std::string name, const std::string& value);
  const std::string& name() const { return name_; }
  // The variable's value as text.
  std::string text() const;
  void set_text(const std::string& value) const;

 protected:
  Root* root_ = nullptr;
  std::string name_;
};

class BooleanVar : public Variable {
 public:
  BooleanVar() = default;
  BooleanVar(Root& root, std::string name, bool value);
  // The value read as a Tcl boolean; throws Error when it is not one.
  bool get() const;
};

class DoubleVar : public Variable {
 public:
  DoubleVar() = default;
  DoubleVar(Root& root, std::string name, double value);
  // The value read as a Tcl floating-point number (infinities included); throws
  // Error with Tcl's text when it is not a number.
  double get() const;
};

}  // namespace tk
