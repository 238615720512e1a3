#pragma once
// Office automation as a small COM-like object model: automation is initialised on
// the calling thread, an application object is obtained by its programmatic
// identifier ("Word.Application", "Excel.Application", "PowerPoint.Application"),
// and every further object is reached by member name: properties read and written,
// methods called with positional and named arguments, collections enumerated.
//
// Backends: LibreOffice through UNO (started headless with a profile of its own, or
// attached through the known pipe), and COM IDispatch on Windows. Either way
// documents open hidden and their macros never run.
//
// Every failure of a call throws office::Error carrying the backend's text.
//
// An interruption of the program (SIGINT, SIGTERM or SIGHUP) while an office started
// here is in use ends that office, removes what it and the files registered below
// left, and ends the program with status 128 + the signal's number; an office that
// was attached to stays running.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace office {

class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Value;
struct NamedArg;

namespace detail {
class Node;
}

// One automation object, shared like a COM reference; an empty Object is one that
// was never obtained (or was released).
class Object {
 public:
  Object() = default;
  explicit Object(std::shared_ptr<detail::Node> node) : node_(std::move(node)) {}

  explicit operator bool() const { return node_ != nullptr; }

  // Reads the property `member`. Throws Error (also for an empty Object).
  Value get(const std::string& member) const;

  // Writes the property `member`. Throws Error.
  void put(const std::string& member, const Value& value) const;

  // Calls the method `member`; positional arguments in their order, named ones by
  // name. Returns the method's result (an empty Value when it has none). Throws Error.
  Value call(const std::string& member) const;
  Value call(const std::string& member, const std::vector<Value>& args) const;
  Value call(const std::string& member, const std::vector<Value>& args, const std::vector<NamedArg>& named) const;

  // The members of a collection (such as a workbook's Sheets) in its order. Throws Error.
  std::vector<Object> items() const;

  // Drops this reference; the object goes when its last reference goes.
  void release() { node_.reset(); }

  // The backend's object, for the backends only.
  detail::Node* node() const { return node_.get(); }

 private:
  std::shared_ptr<detail::Node> node_;
};

// An automation argument or result: nothing, a flag, a whole number, a number, a
// text or an object.
class Value {
 public:
  Value() = default;
  Value(bool v) : v_(v) {}
  Value(int v) : v_(std::int32_t{v}) {}
  Value(double v) : v_(v) {}
  Value(const char* v) : v_(std::string(v)) {}
  Value(std::string v) : v_(std::move(v)) {}
  Value(Object v) : v_(std::move(v)) {}

  enum class Kind { Empty, Bool, Int, Double, String, Object };

  // Which of the kinds the value holds.
  Kind kind() const;

  bool is_empty() const { return std::holds_alternative<std::monostate>(v_); }

  // The held value of that kind; throws Error("type mismatch") for another kind.
  bool as_bool() const;
  std::int32_t as_int() const;
  double as_double() const;
  const std::string& as_string() const;
  const Object& as_object() const;

 private:
  std::variant<std::monostate, bool, std::int32_t, double, std::string, Object> v_;
};

struct NamedArg {
  std::string name;
  Value value;
};

// How an application object is obtained.
enum class Instance {
  RunningOrNew,  // attach to a running instance registered for the identifier, else start one
  New,           // always start a new instance
};

// Initialises automation on the calling thread (CoInitialize); calls nest and pair
// with uninitialize(). Throws Error.
void initialize();

// Ends one initialisation on the calling thread (CoUninitialize). Throws Error when
// the thread is not initialised.
void uninitialize();

// While it lives, an interruption of the program removes the file or folder tree at
// `path` before the program ends (on Windows the console ends the program as it
// always does). Never throws for a path that is missing then.
class RemovedOnInterruption {
 public:
  explicit RemovedOnInterruption(const std::string& path);
  ~RemovedOnInterruption();
  RemovedOnInterruption(const RemovedOnInterruption&) = delete;
  RemovedOnInterruption& operator=(const RemovedOnInterruption&) = delete;

 private:
  std::shared_ptr<void> registration_;
};

// The application object for `prog_id`. Throws Error when automation is not
// initialised on this thread, when the identifier is unknown, or when no such
// application is installed or it cannot be started. The application ends by its
// `Quit` method; one released without Quit is ended as well.
Object application(const std::string& prog_id, Instance instance);

}  // namespace office
