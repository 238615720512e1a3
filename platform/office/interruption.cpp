#include "platform/office/interruption.hpp"

#include "platform/fs.hpp"
#include "platform/office/automation.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <thread>

namespace office::detail {

namespace {

constexpr int signals[] = {SIGINT, SIGTERM, SIGHUP};

std::mutex registry_mutex;
std::map<long, std::function<void()>> registry;
long next_id = 0;
struct sigaction earlier[3];

// The handler only passes the signal on: nothing else is safe inside it.
int wake_fds[2] = {-1, -1};

void on_signal(int signo) {
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(signo);
  [[maybe_unused]] const ssize_t n = ::write(wake_fds[1], &byte, 1);
  errno = saved;
}

[[noreturn]] void end_program(int signo) {
  // Held to the end: no office may start while the others are being ended.
  std::lock_guard<std::mutex> lock(registry_mutex);
  for (auto& entry : registry) {
    try {
      entry.second();
    } catch (...) {
      // Each clean-up is on its own; the program ends in any case.
    }
  }
  ::_exit(128 + signo);
}

void watch_signals() {
  for (;;) {
    unsigned char byte = 0;
    const ssize_t n = ::read(wake_fds[0], &byte, 1);
    if (n == 1) end_program(byte);
    if (n < 0 && errno != EINTR) return;
  }
}

// Called with registry_mutex held, when the first registration comes.
void install() {
  static const bool watcher_started = [] {
    if (::pipe2(wake_fds, O_CLOEXEC) != 0) return false;
    std::thread(watch_signals).detach();
    return true;
  }();
  if (!watcher_started) return;
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int i = 0; i < 3; ++i) ::sigaction(signals[i], &action, &earlier[i]);
}

void restore() {
  if (wake_fds[1] < 0) return;
  for (int i = 0; i < 3; ++i) ::sigaction(signals[i], &earlier[i], nullptr);
}

}  // namespace

OnInterruption::OnInterruption(std::function<void()> clean_up) {
  std::lock_guard<std::mutex> lock(registry_mutex);
  if (registry.empty()) install();
  id_ = next_id++;
  registry.emplace(id_, std::move(clean_up));
}

OnInterruption::~OnInterruption() {
  std::lock_guard<std::mutex> lock(registry_mutex);
  registry.erase(id_);
  if (registry.empty()) restore();
}

}  // namespace office::detail

namespace office {

RemovedOnInterruption::RemovedOnInterruption(const std::string& path)
    : registration_(std::make_shared<detail::OnInterruption>([path] { platform::remove_tree(path); })) {}

RemovedOnInterruption::~RemovedOnInterruption() = default;

}  // namespace office
