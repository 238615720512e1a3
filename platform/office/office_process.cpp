#include "platform/office/office_process.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/fs.hpp"
#include "platform/office/automation.hpp"

extern char** environ;

namespace office::detail {

const char* const office_program = "/usr/lib/libreoffice/program/soffice";

bool office_installed() { return ::access(office_program, X_OK) == 0 && platform::is_regular_file(office_program); }

std::string file_url(const std::string& path) {
  static const char hex[] = "0123456789ABCDEF";
  std::string url = "file://";
  for (unsigned char c : path) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '-' ||
        c == '_' || c == '.' || c == '~') {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += hex[c >> 4];
      url += hex[c & 15];
    }
  }
  return url;
}

OfficeProcess::OfficeProcess(const std::string& pipe_name) {
  profile_ = platform::make_private_temp_folder("tolvaro-office-");
  std::vector<std::string> args = {office_program,
                                   "--headless",
                                   "--invisible",
                                   "--nologo",
                                   "--norestore",
                                   "--nodefault",
                                   "--nolockcheck",
                                   "--accept=pipe,name=" + pipe_name + ";urp;",
                                   "-env:UserInstallation=" + file_url(profile_)};
  // Non-ASCII paths fail in type detection unless the office runs in a UTF-8 locale.
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::strncmp(*e, "LC_ALL=", 7) != 0) env.emplace_back(*e);
  }
  env.emplace_back("LC_ALL=C.UTF-8");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawnattr_t attr;
  posix_spawn_file_actions_t actions;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawn_file_actions_init(&actions);
  // The office must not hold the caller's standard streams open after we are gone.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const int rc = ::posix_spawn(&pid_, office_program, &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) {
    pid_ = -1;
    platform::remove_tree(profile_);
    throw Error(std::string("cannot start the office: ") + std::strerror(rc));
  }
}

OfficeProcess::~OfficeProcess() {
  if (running()) kill_group();
  if (!reaped_ && pid_ > 0) {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    reaped_ = true;
  }
  try {
    platform::remove_tree(profile_);
  } catch (...) {
    // A profile left in the temporary directory does no harm.
  }
}

bool OfficeProcess::running() {
  if (pid_ <= 0 || reaped_) return false;
  int status = 0;
  const pid_t r = ::waitpid(pid_, &status, WNOHANG);
  if (r == 0) return true;
  reaped_ = true;
  // The office forks helpers into the same group; end any that outlive it.
  ::kill(-pid_, SIGKILL);
  return false;
}

void OfficeProcess::wait_or_kill(std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (running()) {
    if (std::chrono::steady_clock::now() >= end) {
      kill_group();
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (!reaped_ && pid_ > 0) {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    reaped_ = true;
  }
}

void OfficeProcess::kill_group() {
  if (pid_ > 0) ::kill(-pid_, SIGKILL);
}

Watchdog::Watchdog(std::function<void()> on_expiry)
    : on_expiry_(std::move(on_expiry)), thread_([this] { watch(); }) {}

Watchdog::~Watchdog() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void Watchdog::arm(std::chrono::seconds limit) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    armed_ = true;
    deadline_ = std::chrono::steady_clock::now() + limit;
  }
  changed_.notify_all();
}

void Watchdog::disarm() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    armed_ = false;
  }
  changed_.notify_all();
}

void Watchdog::watch() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stopping_) {
    if (!armed_) {
      changed_.wait(lock);
    } else if (changed_.wait_until(lock, deadline_) == std::cv_status::timeout && armed_ &&
               std::chrono::steady_clock::now() >= deadline_) {
      armed_ = false;
      on_expiry_();
    }
  }
}

}  // namespace office::detail
