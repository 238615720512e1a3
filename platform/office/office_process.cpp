#include "platform/office/office_process.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/fs.hpp"
#include "platform/office/automation.hpp"
#include "platform/office/interruption.hpp"
#include "platform/paths.hpp"

extern char** environ;

namespace office::detail {

const char* const office_program = "/usr/lib/libreoffice/program/soffice";

// A directory can pass the X_OK test too, hence the second check.
bool office_installed() { return ::access(office_program, X_OK) == 0 && platform::is_regular_file(office_program); }

// A file URL for an absolute POSIX path, every byte outside the unreserved set
// percent-encoded.
std::string file_url(const std::string& path) {
  static const char hex[] = "0123456789ABCDEF";
  std::string url = "file://";
  // The byte is unsigned so that c >> 4 stays within 0 to 15 for non-ASCII text: "é" is C3 A9 and
  // becomes %C3%A9.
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

namespace {

// How long an office asked to end by an interruption may take before it is killed.
constexpr std::chrono::seconds interruption_grace{2};
// How long the helpers of a killed office may take to go.
constexpr std::chrono::seconds kill_grace{2};

// Settings of the private profile: a contractor's document must not make the office
// fetch linked pictures or update links from anywhere (a picture's URL tells its
// server who opened the file, and when); and no lock file goes beside a document,
// where a killed office would leave it to refuse the next load.
const char* const profile_settings =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
    "<item oor:path=\"/org.openoffice.Office.Common/Security/Scripting\"><prop oor:name=\"BlockUntrustedRefererLinks\" "
    "oor:op=\"fuse\"><value>true</value></prop></item>\n"
    "<item oor:path=\"/org.openoffice.Office.Calc/Content/Update\"><prop oor:name=\"Link\" oor:op=\"fuse\">"
    "<value>1</value></prop></item>\n"
    "<item oor:path=\"/org.openoffice.Office.Writer/Content/Update\"><prop oor:name=\"Link\" oor:op=\"fuse\">"
    "<value>0</value></prop></item>\n"
    "<item oor:path=\"/org.openoffice.Office.Common/Misc\"><prop oor:name=\"UseLocking\" oor:op=\"fuse\">"
    "<value>false</value></prop></item>\n"
    "</oor:items>\n";

void write_profile(const std::string& profile) {
  const std::string user = platform::join(profile, "user");
  platform::make_dirs(user);
  std::ofstream out(platform::join(user, "registrymodifications.xcu"), std::ios::binary);
  out << profile_settings;
  if (!out.flush()) throw Error("cannot write the office profile in " + profile);
}

// The paths of the sockets on which the processes of group `group` listen: the
// office's pipe and the one that keeps a second office off its profile.
std::vector<std::string> sockets_of_group(pid_t group) {
  std::set<std::string> inodes;
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return {};
  while (const dirent* entry = ::readdir(proc)) {
    const std::string pid = entry->d_name;
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat_file("/proc/" + pid + "/stat");
    std::string stat((std::istreambuf_iterator<char>(stat_file)), std::istreambuf_iterator<char>());
    // The fields after the command's closing parenthesis: state, parent, group.
    std::istringstream fields(stat.substr(stat.rfind(')') + 1));
    std::string state;
    long parent = 0, pgrp = 0;
    if (!(fields >> state >> parent >> pgrp) || pgrp != group) continue;
    const std::string fd_dir = "/proc/" + pid + "/fd";
    DIR* fds = ::opendir(fd_dir.c_str());
    if (fds == nullptr) continue;
    while (const dirent* fd = ::readdir(fds)) {
      char target[64];
      const ssize_t n = ::readlink((fd_dir + "/" + fd->d_name).c_str(), target, sizeof target - 1);
      if (n <= 0) continue;
      const std::string link(target, static_cast<std::size_t>(n));
      if (link.rfind("socket:[", 0) == 0) inodes.insert(link.substr(8, link.size() - 9));
    }
    ::closedir(fds);
  }
  ::closedir(proc);
  std::vector<std::string> paths;
  std::ifstream table("/proc/net/unix");
  std::string line;
  std::getline(table, line);  // the heading
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string num, refs, protocol, flags, type, st, inode, path;
    if (fields >> num >> refs >> protocol >> flags >> type >> st >> inode >> path && path.front() == '/' &&
        inodes.count(inode) != 0) {
      paths.push_back(path);
    }
  }
  return paths;
}

// Removes a socket that this user owns; anything else at the path stays.
void remove_socket(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == ::getuid()) ::unlink(path.c_str());
}

void remove_leftovers(const std::string& folder, const std::vector<std::string>& pipes) {
  for (const std::string& pipe : pipes) remove_socket(pipe);
  try {
    platform::remove_tree(folder);
  } catch (...) {
    // A folder left in the temporary directory does no harm.
  }
}

// Reaps the group's leader and waits until no process of the group is left or
// `deadline` has passed. True when the group is gone.
bool wait_for_group(pid_t group, bool& reaped, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    if (!reaped) {
      int status = 0;
      const pid_t r = ::waitpid(group, &status, WNOHANG);
      if (r == group || (r < 0 && errno == ECHILD)) reaped = true;
    }
    if (reaped && ::kill(-group, 0) != 0 && errno == ESRCH) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Kills the group and waits a little for it to go.
void kill_and_wait(pid_t group, bool& reaped) {
  ::kill(-group, SIGKILL);
  wait_for_group(group, reaped, std::chrono::steady_clock::now() + kill_grace);
}

}  // namespace

std::string pipe_path(const std::string& name) {
  // Where the office's pipe layer puts its sockets.
  const char* dir = ::access("/tmp", W_OK) == 0 ? "/tmp" : "/var/tmp";
  return std::string(dir) + "/OSL_PIPE_" + std::to_string(::getuid()) + "_" + name;
}

bool own_pipe(const std::string& name) {
  const std::string path = pipe_path(name);
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != ::getuid()) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool own = false;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
    ucred peer{};
    socklen_t size = sizeof peer;
    own = ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
  }
  ::close(fd);
  return own;
}

OfficeProcess::OfficeProcess(const std::string& pipe_name) : pipe_name_(pipe_name) {
  folder_ = platform::make_private_temp_folder("tolvaro-office-");
  const std::string profile = platform::join(folder_, "profile");
  const std::string tmp = platform::join(folder_, "tmp");
  try {
    write_profile(profile);
    platform::make_dirs(tmp);
  } catch (...) {
    remove_leftovers(folder_, {});
    throw;
  }
  std::vector<std::string> args = {office_program,
                                   "--headless",
                                   "--invisible",
                                   "--nologo",
                                   "--norestore",
                                   "--nodefault",
                                   "--nolockcheck",
                                   "--accept=pipe,name=" + pipe_name + ";urp;",
                                   "-env:UserInstallation=" + file_url(profile)};
  // Non-ASCII paths fail in type detection unless the office runs in a UTF-8 locale;
  // its temporary files go to its own folder, so that they go with it.
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    if (name != "LC_ALL" && name != "TMPDIR" && name != "TMP" && name != "TEMP") env.push_back(entry);
  }
  env.emplace_back("LC_ALL=C.UTF-8");
  env.emplace_back("TMPDIR=" + tmp);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  // Registered before the start: an interruption that comes while the office
  // starts still finds it.
  on_interruption_ = std::make_unique<OnInterruption>([this] {
    if (pid_ <= 0) return;
    std::vector<std::string> pipes = sockets_of_group(pid_);
    pipes.push_back(pipe_path(pipe_name_));
    bool reaped = false;
    ::kill(-pid_, SIGTERM);
    if (!wait_for_group(pid_, reaped, std::chrono::steady_clock::now() + interruption_grace)) {
      kill_and_wait(pid_, reaped);
    }
    remove_leftovers(folder_, pipes);
  });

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
  pid_t pid = -1;
  const int rc = ::posix_spawn(&pid, office_program, &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) {
    on_interruption_.reset();
    remove_leftovers(folder_, {});
    throw Error(std::string("cannot start the office: ") + std::strerror(rc));
  }
  pid_ = pid;
}

OfficeProcess::~OfficeProcess() {
  if (pid_ > 0) kill_and_wait(pid_, reaped_);
  pipes_.push_back(pipe_path(pipe_name_));
  remove_leftovers(folder_, pipes_);
  // Last: an interruption during the above still ends this office.
  on_interruption_.reset();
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

bool OfficeProcess::listening() {
  if (!pipes_.empty()) return true;
  if (!platform::exists(pipe_path(pipe_name_))) return false;
  pipes_ = sockets_of_group(pid_);
  return true;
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

Watchdog::Watchdog(std::function<void()> on_expiry) : on_expiry_(std::move(on_expiry)), thread_([this] { watch(); }) {}

Watchdog::~Watchdog() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void Watchdog::arm(std::chrono::milliseconds limit) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (depth_++ > 0) return;
    expired_ = false;
    deadline_ = std::chrono::steady_clock::now() + limit;
  }
  changed_.notify_all();
}

void Watchdog::disarm() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (depth_ > 0) --depth_;
  }
  changed_.notify_all();
}

void Watchdog::watch() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stopping_) {
    if (depth_ == 0 || expired_) {
      changed_.wait(lock);
    } else if (changed_.wait_until(lock, deadline_) == std::cv_status::timeout && depth_ > 0 && !expired_ &&
               std::chrono::steady_clock::now() >= deadline_) {
      expired_ = true;
      on_expiry_();
    }
  }
}

}  // namespace office::detail
