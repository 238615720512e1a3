#pragma once
// A LibreOffice process started for one application object: headless, in a process
// group of its own (so that it and the helpers it forks can be ended together),
// with a private folder for its profile and its temporary files, listening on a
// pipe for the UNO bridge. Whatever it leaves behind when it is killed (its folder,
// its pipe sockets) goes with the object, and goes too when the program is
// interrupted.
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace office::detail {

class OnInterruption;

// The office program of this machine's LibreOffice.
extern const char* const office_program;

// True when the office program is installed.
bool office_installed();

// A file URL for an absolute POSIX path, every byte outside the unreserved set
// percent-encoded, so that a name that is not UTF-8 keeps its bytes.
std::string file_url(const std::string& path);

// The socket through which the office pipe `name` of this user is reached.
std::string pipe_path(const std::string& name);

// True when the pipe `name` is a socket owned by this user on which a process of
// this user listens; another user can create a socket of that name first.
bool own_pipe(const std::string& name);

class OfficeProcess {
 public:
  // Starts the office listening on the pipe `pipe_name`. Throws office::Error when it
  // cannot be started.
  explicit OfficeProcess(const std::string& pipe_name);
  // Ends the process group if it still runs, then removes its folder and pipes.
  ~OfficeProcess();
  OfficeProcess(const OfficeProcess&) = delete;
  OfficeProcess& operator=(const OfficeProcess&) = delete;

  // True while the started process has not ended.
  bool running();

  // True once the office listens on its pipe; notes then the sockets it made.
  bool listening();

  // Waits up to `timeout` for the process to end by itself, then kills its group.
  void wait_or_kill(std::chrono::milliseconds timeout);

  // Kills the whole process group at once. Safe from any thread.
  void kill_group();

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
  std::string pipe_name_;
  std::string folder_;              // holds profile/ and tmp/
  std::vector<std::string> pipes_;  // the sockets it listens on, once known
  std::unique_ptr<OnInterruption> on_interruption_;
};

// Runs `on_expiry` on a thread of its own when an armed call outlasts its limit.
// Arming nests: the limit is the outermost arm's, which nested arms neither shorten
// nor extend, and it ends only with the outermost disarm.
class Watchdog {
 public:
  explicit Watchdog(std::function<void()> on_expiry);
  ~Watchdog();
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

  void arm(std::chrono::milliseconds limit);
  void disarm();

 private:
  void watch();
  std::function<void()> on_expiry_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int depth_ = 0;
  bool expired_ = false;
  bool stopping_ = false;
  std::chrono::steady_clock::time_point deadline_;
  std::thread thread_;
};

}  // namespace office::detail
