/*
 * Runs a Tcl interpreter with Tk loaded and carries errors from Tcl back to C++. An exception must
 * not unwind through Tcl's C frames, so run_command stores it in pending_ and reports a Tcl error
 * instead; call(), eval(), mainloop() and update() throw it again once Tcl has returned. Other
 * errors raised during event handling reach pending_ through on_background_error. The main
 * window's destroy event clears main_window_, which ends the event loop.
 */
#include "driver/tk/root.hpp"

#include <tcl.h>
#include <tk.h>

#include <mutex>

#include "driver/tk/tcl_text.hpp"

namespace tk {

namespace {

// The Tcl error code that marks an error raised for a C++ exception: that
// exception is already on its way to the caller, so the background report of the
// same error is dropped.
constexpr const char* kCxxErrorCode = "TOLVARO_CXX_EXCEPTION";

// Tcl's process-wide set-up (encodings, library path), done before the first
// interpreter. File names are UTF-8 whatever the locale: with none set, Tcl would
// read them as Latin-1, and the dialogs would neither enter nor return folders with
// Japanese names.
void start_tcl() {
  static std::once_flag once;
  std::call_once(once, [] {
    Tcl_FindExecutable(nullptr);
    Tcl_SetSystemEncoding(nullptr, "utf-8");
  });
}

// Holds one reference to a Tcl object for the scope of a call.
class ObjRef {
 public:
  explicit ObjRef(Tcl_Obj* obj) : obj_(obj) { Tcl_IncrRefCount(obj_); }
  ~ObjRef() { Tcl_DecrRefCount(obj_); }
  ObjRef(const ObjRef&) = delete;
  ObjRef& operator=(const ObjRef&) = delete;
  Tcl_Obj* get() const { return obj_; }

 private:
  Tcl_Obj* obj_;
};

// `options` is the dictionary Tcl hands to a background error handler. Its -errorcode is a list,
// and run_command sets a list of one word, so element 0 decides.
bool has_cxx_error_code(Tcl_Interp* interp, Tcl_Obj* options) {
  Tcl_Obj* key = Tcl_NewStringObj("-errorcode", -1);
  ObjRef key_ref(key);
  Tcl_Obj* code = nullptr;
  if (Tcl_DictObjGet(interp, options, key, &code) != TCL_OK || code == nullptr) return false;
  Tcl_Obj* first = nullptr;
  if (Tcl_ListObjIndex(interp, code, 0, &first) != TCL_OK || first == nullptr) return false;
  return std::string(Tcl_GetString(first)) == kCxxErrorCode;
}

}  // namespace

// Tcl keeps a bare pointer to this record as client data, so each one is allocated on its own: its
// address holds while commands_ grows.
struct Root::Command {
  Root* root;
  std::function<void()> action;
};

Root::Root() {
  start_tcl();
  interp_ = Tcl_CreateInterp();
  if (Tcl_Init(interp_) != TCL_OK || Tk_Init(interp_) != TCL_OK) {
    // The text belongs to the interpreter, so it is copied before the deletion. The destructor
    // does not run when a constructor throws, hence the clean-up here.
    const std::string message = detail::text_of(Tcl_GetObjResult(interp_));
    Tcl_DeleteInterp(interp_);
    throw Error(message);
  }
  Tk_Window main = Tk_MainWindow(interp_);
  main_window_ = main;
  Tk_CreateEventHandler(main, StructureNotifyMask, &Root::on_main_window_event, this);
  Tcl_CreateObjCommand(interp_, "::tolvaro_background_error", &Root::on_background_error, this, nullptr);
  Tcl_EvalEx(interp_, "interp bgerror {} ::tolvaro_background_error", -1, TCL_EVAL_GLOBAL);
}

Root::~Root() {
  // Evaluated directly because call() could throw out of the destructor. The members are still
  // alive here, so the destroy handler can write main_window_, and commands_ is freed only after
  // the interpreter is deleted.
  if (exists()) Tcl_EvalEx(interp_, "destroy .", -1, TCL_EVAL_GLOBAL);
  Tcl_DeleteInterp(interp_);
}

void Root::on_main_window_event(void* self, XEvent* event) {
  if (event->type == DestroyNotify) static_cast<Root*>(self)->main_window_ = nullptr;
}

int Root::run_command(void* client_data, Tcl_Interp* interp, int, Tcl_Obj* const[]) {
  Command& command = *static_cast<Command*>(client_data);
  try {
    command.action();
    return TCL_OK;
  } catch (const std::exception& e) {
    // The first exception is kept: a later one, raised before it has been rethrown, changes only
    // the Tcl result.
    if (!command.root->pending_) command.root->pending_ = std::current_exception();
    Tcl_SetObjResult(interp, detail::new_text_obj(e.what()));
  } catch (...) {
    if (!command.root->pending_) command.root->pending_ = std::current_exception();
    Tcl_SetObjResult(interp, Tcl_NewStringObj("unknown C++ exception", -1));
  }
  Tcl_SetErrorCode(interp, kCxxErrorCode, nullptr);
  return TCL_ERROR;
}

int Root::on_background_error(void* self, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  Root& root = *static_cast<Root*>(self);
  const bool reported = objc >= 3 && has_cxx_error_code(interp, objv[2]);
  if (!reported && !root.pending_) {
    const std::string message = objc >= 2 ? detail::text_of(objv[1]) : "background error";
    root.pending_ = std::make_exception_ptr(Error(message));
  }
  return TCL_OK;
}

void Root::rethrow_pending() {
  if (pending_) {
    std::exception_ptr error = pending_;
    // Cleared before the throw, so that the next failing call does not raise the same exception
    // again.
    pending_ = nullptr;
    std::rethrow_exception(error);
  }
}

std::string Root::run(int status) {
  if (status == TCL_OK) {
    // The Tcl code caught the error of any C++ command it ran; it is dealt with.
    pending_ = nullptr;
  } else {
    // A stored C++ exception goes out with its own type; only without one does the Tcl text become
    // an Error.
    rethrow_pending();
    throw Error(detail::text_of(Tcl_GetObjResult(interp_)));
  }
  return detail::text_of(Tcl_GetObjResult(interp_));
}

std::string Root::call(const std::vector<std::string>& words) {
  std::vector<std::unique_ptr<ObjRef>> refs;
  std::vector<Tcl_Obj*> objv;
  refs.reserve(words.size());
  objv.reserve(words.size());
  for (const std::string& word : words) {
    // New objects start with no reference. refs holds one on each until the evaluation is over and
    // releases them even when run() throws.
    refs.push_back(std::make_unique<ObjRef>(detail::new_text_obj(word)));
    objv.push_back(refs.back()->get());
  }
  return run(Tcl_EvalObjv(interp_, static_cast<int>(objv.size()), objv.data(), TCL_EVAL_GLOBAL));
}

std::string Root::eval(const std::string& script) {
  ObjRef code(detail::new_text_obj(script));
  return run(Tcl_EvalObjEx(interp_, code.get(), TCL_EVAL_GLOBAL));
}

void Root::create_command(const std::string& name, std::function<void()> action) {
  commands_.push_back(std::make_unique<Command>(Command{this, std::move(action)}));
  ObjRef name_obj(detail::new_text_obj(name));
  // With no delete procedure given, the record stays in commands_ until the Root goes, even if the
  // name later gets another action.
  Tcl_CreateObjCommand(interp_, Tcl_GetString(name_obj.get()), &Root::run_command, commands_.back().get(), nullptr);
}

void Root::set_var(const std::string& name, const std::string& value) {
  ObjRef name_obj(detail::new_text_obj(name));
  if (Tcl_ObjSetVar2(interp_, name_obj.get(), nullptr, detail::new_text_obj(value),
                     TCL_GLOBAL_ONLY | TCL_LEAVE_ERR_MSG) == nullptr) {
    run(TCL_ERROR);
  }
}

std::string Root::get_var(const std::string& name) const {
  ObjRef name_obj(detail::new_text_obj(name));
  Tcl_Obj* value = Tcl_ObjGetVar2(interp_, name_obj.get(), nullptr, TCL_GLOBAL_ONLY | TCL_LEAVE_ERR_MSG);
  if (value == nullptr) throw Error(detail::text_of(Tcl_GetObjResult(interp_)));
  return detail::text_of(value);
}

void Root::mainloop() {
  // A quit() made before the loop starts has no effect; one made by an event ends it after that
  // event.
  quit_requested_ = false;
  while (exists() && !quit_requested_) {
    Tcl_DoOneEvent(TCL_ALL_EVENTS);
    rethrow_pending();
  }
  quit_requested_ = false;
}

void Root::update() {
  while (Tcl_DoOneEvent(TCL_ALL_EVENTS | TCL_DONT_WAIT) != 0) rethrow_pending();
  rethrow_pending();
}

void Root::destroy() {
  if (exists()) call({"destroy", "."});
}

}  // namespace tk
