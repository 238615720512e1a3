#pragma once
// A LibreOffice process started for one application object: headless, in a process
// group of its own (so that it and the helpers it forks can be ended together),
// with a profile of its own, listening on a pipe for the UNO bridge.
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace office::detail {

// The office program of this machine's LibreOffice.
extern const char* const office_program;

// True when the office program is installed.
bool office_installed();

// A file URL for an absolute POSIX path, every byte outside the unreserved set
// percent-encoded, so that a name that is not UTF-8 keeps its bytes.
std::string file_url(const std::string& path);

class OfficeProcess {
 public:
  // Starts the office listening on the pipe `pipe_name`. Throws office::Error when it
  // cannot be started.
  explicit OfficeProcess(const std::string& pipe_name);
  // Ends the process group if it still runs and removes the profile.
  ~OfficeProcess();
  OfficeProcess(const OfficeProcess&) = delete;
  OfficeProcess& operator=(const OfficeProcess&) = delete;

  // True while the started process has not ended.
  bool running();

  // Waits up to `timeout` for the process to end by itself, then kills its group.
  void wait_or_kill(std::chrono::milliseconds timeout);

  // Kills the whole process group at once. Safe from any thread.
  void kill_group();

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
  std::string profile_;
};

// Runs `on_expiry` on a thread of its own when an armed call outlasts its time.
class Watchdog {
 public:
  explicit Watchdog(std::function<void()> on_expiry);
  ~Watchdog();
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

  void arm(std::chrono::seconds limit);
  void disarm();

 private:
  void watch();
  std::function<void()> on_expiry_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool armed_ = false;
  bool stopping_ = false;
  std::chrono::steady_clock::time_point deadline_;
  std::thread thread_;
};

}  // namespace office::detail
