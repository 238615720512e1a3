#pragma once
// One LibreOffice in use by one application object, through the UNO bridge: attached
// through the known pipe when an office of this user listens there (Word and
// Excel), else started for it; every call into it runs under a watchdog that kills
// an office it started when a call outlasts its limit (internal to this layer).
#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/uno/Exception.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <rtl/ustring.hxx>

#include "platform/office/automation.hpp"
#include "platform/office/office_process.hpp"

namespace office::detail {

namespace css = ::com::sun::star;

enum class Kind { Word, Excel, PowerPoint };

// UTF-8 text as the office's text, and back.
rtl::OUString ou(const std::string& text);
std::string u8(const rtl::OUString& text);

// The office's failure as an Error with its text.
Error error_of(const css::uno::Exception& e);

class Session {
 public:
  explicit Session(Kind kind);
  // Ends the office as end() does, whatever fails.
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  Kind kind() const { return kind_; }

  // Attaches (RunningOrNew, to an office of this user only) or starts an office and
  // gets its desktop. Throws Error when neither works within the start limit.
  void open(Instance instance);

  // The office's desktop. Throws Error once the application has quit.
  const css::uno::Reference<css::frame::XDesktop2>& desktop() const;

  // Runs one call into the office under the watchdog, its UNO failure as an Error.
  // A call made inside another runs under the outer call's limit.
  template <class F>
  auto call(F&& f) -> decltype(f()) {
    return guarded(call_limit_, f, [&] { return not_answered(); });
  }

  // Quit: the office is asked to end; one started here is waited for and killed
  // when it does not go. Throws Error when a live office refuses.
  void end();

 private:
  template <class F, class Late>
  auto guarded(std::chrono::milliseconds limit, F& f, Late late) -> decltype(f()) {
    if (watchdog_) watchdog_->arm(limit);
    struct Disarm {
      Watchdog* w;
      ~Disarm() {
        if (w) w->disarm();
      }
    } disarm{watchdog_.get()};
    try {
      return f();
    } catch (const css::uno::Exception& e) {
      if (timed_out_) throw late();
      throw error_of(e);
    }
  }

  Error not_answered() const;
  void start();

  Kind kind_;
  std::chrono::milliseconds start_limit_;
  std::chrono::milliseconds call_limit_;
  std::unique_ptr<OfficeProcess> process_;  // none when attached to a running office
  std::unique_ptr<Watchdog> watchdog_;
  std::atomic<bool> timed_out_{false};
  bool ended_ = false;
  css::uno::Reference<css::uno::XComponentContext> remote_;
  css::uno::Reference<css::frame::XDesktop2> desktop_;
};

}  // namespace office::detail
