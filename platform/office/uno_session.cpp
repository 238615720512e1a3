#include "platform/office/uno_session.hpp"

#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <random>
#include <thread>

#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <rtl/bootstrap.hxx>

namespace office::detail {

using css::uno::Reference;
using css::uno::UNO_QUERY_THROW;
using rtl::OUString;

namespace {

// The pipe that a running office is attached through; offices started here get
// names of their own, so that two runs never end each other's office.
const char* const known_pipe = "tolvaro_office";
constexpr std::chrono::seconds start_limit{60};
constexpr std::chrono::seconds call_limit{300};
constexpr std::chrono::seconds quit_limit{10};

const Reference<css::uno::XComponentContext>& local_context() {
  static const Reference<css::uno::XComponentContext> context = [] {
    // Without it the desktop of a remote office cannot be created.
    rtl::Bootstrap::set("URE_BOOTSTRAP", "vnd.sun.star.pathname:/usr/lib/libreoffice/program/fundamentalrc");
    try {
      return cppu::defaultBootstrap_InitialComponentContext();
    } catch (const css::uno::Exception& e) {
      throw error_of(e);
    }
  }();
  return context;
}

Reference<css::uno::XComponentContext> resolve(const std::string& pipe) {
  const Reference<css::bridge::XUnoUrlResolver> resolver = css::bridge::UnoUrlResolver::create(local_context());
  const Reference<css::uno::XInterface> object =
      resolver->resolve(ou("uno:pipe,name=" + pipe + ";urp;StarOffice.ComponentContext"));
  return Reference<css::uno::XComponentContext>(object, UNO_QUERY_THROW);
}

// A limit in seconds, shortened by the tests through the environment variable
// `test_variable`; nothing else sets it.
std::chrono::milliseconds limit(const char* test_variable, std::chrono::seconds normal) {
  const char* value = std::getenv(test_variable);
  if (value != nullptr) {
    char* end = nullptr;
    const double seconds = std::strtod(value, &end);
    if (end != value && *end == '\0' && seconds > 0)
      return std::chrono::milliseconds(static_cast<long>(seconds * 1000));
  }
  return normal;
}

std::string seconds_text(std::chrono::milliseconds limit) {
  if (limit.count() % 1000 == 0) return std::to_string(limit.count() / 1000);
  return std::to_string(static_cast<double>(limit.count()) / 1000);
}

}  // namespace

OUString ou(const std::string& text) {
  return OUString(text.data(), static_cast<sal_Int32>(text.size()), RTL_TEXTENCODING_UTF8);
}

std::string u8(const OUString& text) {
  const rtl::OString bytes = rtl::OUStringToOString(text, RTL_TEXTENCODING_UTF8);
  return std::string(bytes.getStr(), static_cast<std::size_t>(bytes.getLength()));
}

Error error_of(const css::uno::Exception& e) {
  const std::string message = u8(e.Message);
  return Error(message.empty() ? "the office call failed" : message);
}

Session::Session(Kind kind)
    : kind_(kind),
      start_limit_(limit("TOLVARO_TEST_OFFICE_START_LIMIT", start_limit)),
      call_limit_(limit("TOLVARO_TEST_OFFICE_CALL_LIMIT", call_limit)) {}

Session::~Session() {
  try {
    end();
  } catch (...) {
    // Ending is best effort here; the process group is killed below in any case.
  }
}

void Session::open(Instance instance) {
  // Another user can make a socket of the known name first: documents go only to
  // an office of this user.
  if (instance == Instance::RunningOrNew && own_pipe(known_pipe)) {
    try {
      remote_ = resolve(known_pipe);
    } catch (const css::connection::NoConnectException&) {
      remote_.clear();
    } catch (const css::uno::Exception& e) {
      throw error_of(e);
    }
  }
  if (remote_.is()) {
    desktop_ = call([&] { return css::frame::Desktop::create(remote_); });
  } else {
    start();
  }
}

const Reference<css::frame::XDesktop2>& Session::desktop() const {
  if (!desktop_.is()) throw Error("the application has quit");
  return desktop_;
}

void Session::end() {
  if (ended_) return;
  ended_ = true;
  std::optional<Error> failure;
  if (desktop_.is()) {
    try {
      call([&] { desktop_->terminate(); });
    } catch (const Error& e) {
      // The bridge goes down as the office exits; only a live office's refusal counts.
      if (process_ == nullptr || process_->running()) failure = e;
    }
  }
  desktop_.clear();
  remote_.clear();
  if (process_) process_->wait_or_kill(quit_limit);
  watchdog_.reset();
  process_.reset();
  if (failure) throw *failure;
}

Error Session::not_answered() const {
  return Error("the office did not answer within " + seconds_text(call_limit_) + " seconds");
}

// Starts an office and connects to it, the whole under the start limit: an office
// that stops answering while it starts would block the connection for ever.
void Session::start() {
  if (!office_installed()) {
    throw Error(std::string("Invalid class string: no LibreOffice at ") + office_program);
  }
  static std::atomic<int> counter{0};
  std::random_device random;
  const std::string pipe =
      "tolvaro_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + "_" + std::to_string(random());
  process_ = std::make_unique<OfficeProcess>(pipe);
  watchdog_ = std::make_unique<Watchdog>([this] {
    timed_out_ = true;
    process_->kill_group();
  });
  const auto late = [&] { return Error("the office did not start within " + seconds_text(start_limit_) + " seconds"); };
  auto connect = [&] {
    for (;;) {
      if (process_->listening()) {
        try {
          remote_ = resolve(pipe);
          break;
        } catch (const css::connection::NoConnectException&) {
          // Not listening yet.
        }
      }
      if (timed_out_) throw late();
      if (!process_->running()) throw Error("the office ended before it could be used");
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    desktop_ = css::frame::Desktop::create(remote_);
  };
  guarded(start_limit_, connect, late);
}

}  // namespace office::detail
