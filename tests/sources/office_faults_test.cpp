// Conversions on bad days, with a real office: stopped, killed, interrupted,
// offline, or with another user's office in the way. The conversions that must be
// stopped or signalled run in a process of their own (office_child).
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>

#include "pdf/document.hpp"
#include "platform/office/office_process.hpp"
#include "sources/m40office2pdf.hpp"
#include "tests/sources/office_processes.hpp"
#include "tests/support/console_capture.hpp"
#include "tests/support/support.hpp"

// POSIX leaves it to the program to declare this variable. The environment is copied from it for a
// Child and handed on unchanged to the foreign office.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::TempDir;

const std::string data_dir = TOLVARO_SOURCES_TEST_DATA;

// A file that cannot be opened gives an empty string, which a polling caller takes as not written
// yet.
std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A negative pid signals a whole process group, so helpers in the office's group are reached as
// well. The check on the group matters: 0 would signal the test's own group, and -1 would turn
// into process 1.
void signal_offices_of(pid_t owner, int signo) {
  for (pid_t office : testsupport::offices_of(owner)) {
    if (const pid_t group = testsupport::group_of(office); group > 0) ::kill(-group, signo);
  }
}

// Where the office's pipe layer puts the socket of this user's pipe `name`.
std::string pipe_socket(const std::string& name, uid_t user = ::getuid()) {
  // For user 1000 and the name tolvaro_office this gives /tmp/OSL_PIPE_1000_tolvaro_office.
  return "/tmp/OSL_PIPE_" + std::to_string(user) + "_" + name;
}

// The pipe sockets of the offices that process `owner` started.
std::vector<std::string> pipes_of(pid_t owner) {
  // The closing underscore separates process numbers: for owner 471 the prefix ends in
  // tolvaro_471_, which does not match a pipe of process 4711.
  const std::string prefix = fs::path(pipe_socket("tolvaro_" + std::to_string(owner) + "_")).filename();
  std::vector<std::string> found;
  // With the error code, a /tmp that cannot be opened gives an empty list instead of an exception.
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/tmp", ec)) {
    if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path());
  }
  return found;
}

// The condition is tested before the clock, so it runs at least once and once more after the last
// sleep. The steady clock keeps the timeout independent of changes to the system time.
bool wait_until(const std::function<bool()>& condition, std::chrono::seconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

// The conversion program run on `files` with `settings` added to its environment,
// its standard output in a file. Whatever it leaves running is killed at the end.
class Child {
 public:
  Child(const std::vector<std::string>& settings, const std::vector<std::string>& files, const std::string& output)
      : output_(output) {
    std::vector<std::string> args = {TOLVARO_OFFICE_CHILD};
    args.insert(args.end(), files.begin(), files.end());
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
    env.insert(env.end(), settings.begin(), settings.end());
    // These arrays point into the strings of args and env, so both vectors must be complete before
    // the pointers are taken and must outlive the spawn. posix_spawn expects a null pointer at the
    // end of each array.
    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 1 is standard output. O_TRUNC empties the file, so a test that starts several
    // children on one output path reads the lines of the latest.
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // posix_spawn returns an error number instead of setting errno, so anything but 0 is a
    // failure. The value -1 keeps the destructor from killing or awaiting a process.
    if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  // A stored status means that the program was already reaped and its number may belong to another
  // process, so it is not signalled again. The program goes before its offices, since while alive
  // it could start another one.
  ~Child() {
    if (pid_ > 0 && !status_) {
      ::kill(pid_, SIGKILL);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
    signal_offices_of(pid_, SIGKILL);
  }
  // A copy would kill and reap the same process a second time.
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }

  // The wait status once the program ended within `timeout`.
  std::optional<int> wait(std::chrono::seconds timeout) {
    // WNOHANG makes waitpid return 0 while the program runs, so each poll is brief. The status can
    // be collected once; it is kept in status_, and a later call returns it. After a timeout the
    // result is empty and the destructor does the killing.
    wait_until(
        [&] {
          int status = 0;
          if (::waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
          return status_.has_value();
        },
        timeout);
    return status_;
  }

  // Complete once wait() has returned a status; before that the program may still be writing.
  std::vector<std::string> lines() const { return testsupport::lines(read_text(output_)); }

 private:
  pid_t pid_ = -1;
  std::string output_;
  // Empty until the program has been reaped.
  std::optional<int> status_;
};

class OfficeFaults : public testing::Test {
 protected:
  // The office of `child`, its pipes and its folder are gone.
  void expect_nothing_left_of(const Child& child) {
    // Meant for a child that has ended, since a running conversion rightly has an office, a pipe
    // and a folder.
    EXPECT_EQ(testsupport::offices_of(child.pid()), std::vector<pid_t>{});
    EXPECT_EQ(pipes_of(child.pid()), std::vector<std::string>{});
    for (const auto& e : fs::directory_iterator(tmp.path())) {
      EXPECT_NE(e.path().filename().string().rfind("tolvaro-office-", 0), 0u) << e.path();
    }
  }

  // The first file in the piece folder, once it is complete.
  bool first_piece_written() {
    // The child creates and removes folders during this walk. An entry that vanishes sets the
    // error code and ends the walk with false, and the caller's next poll starts afresh.
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(tmp.path(), ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      // The file exists while it is still being written. %%EOF is the marker that closes a PDF, so
      // finding it shows that the piece is whole.
      if (it->path().filename() == "Small_0.pdf" && read_text(it->path()).find("%%EOF") != std::string::npos) {
        return true;
      }
    }
    return false;
  }

  // Handed to the child alone; the test's own environment keeps its TMPDIR.
  std::string tmp_setting() const { return "TMPDIR=" + tmp.path(); }

  TempDir tmp;
  TempDir dir;
};

// The office dies (SIGKILL), or hangs (SIGSTOP) until the watchdog kills it.
TEST_F(OfficeFaults, AnOfficeThatDiesOrHangsInTheLastSheetsExportGivesErrorLinesAndTheNextFileAFreshOffice) {
  fs::copy_file(data_dir + "/big.xlsx", dir / "big.xlsx");
  fs::copy_file(data_dir + "/report.docx", dir / "report.docx");
  // After SIGKILL the connection breaks. After SIGSTOP the processes still exist but do not
  // answer, so that round ends through the call limit set for the child.
  for (const int signo : {SIGKILL, SIGSTOP}) {
    Child child({tmp_setting(), "TOLVARO_TEST_OFFICE_CALL_LIMIT=3"}, {dir / "big.xlsx", dir / "report.docx"},
                dir / "out.txt");
    // Once the first sheet's piece is complete, the last sheet's export is under way.
    ASSERT_TRUE(wait_until([&] { return first_piece_written(); }, 60s)) << signo;
    // The signal has to land inside the last export, so that sheet of big.xlsx must stay large
    // enough to keep the office busy well beyond one poll of 5 ms.
    signal_offices_of(child.pid(), signo);
    const std::optional<int> status = child.wait(60s);
    ASSERT_TRUE(status.has_value()) << "the conversion hangs";
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    const std::vector<std::string> out = child.lines();
    // Lines are counted from the end, because others may come before the last three. The check
    // also guards the index: with two lines, size() - 3 would wrap around.
    ASSERT_GE(out.size(), 3u) << signo;
    EXPECT_EQ(out[out.size() - 3].rfind("Excel変換エラー: ", 0), 0u) << out[out.size() - 3];
    EXPECT_EQ(out[out.size() - 2], "変換が完了しました: " + (dir / "big.pdf"));
    EXPECT_EQ(out.back(), "変換が完了しました: " + (dir / "report.pdf"));
    EXPECT_FALSE(fs::exists(dir / "big.pdf"));
    // A correct second PDF shows that the next file did not inherit the broken connection.
    EXPECT_EQ(pdf::Document::open(dir / "report.pdf").page_count(), 2);
    // No lock file of the killed office beside the workbook to refuse its next load.
    EXPECT_FALSE(fs::exists(dir / ".~lock.big.xlsx#"));
    expect_nothing_left_of(child);
    // The second round needs a clean start: an old report.pdf would pass for its result, and an
    // old Small_0.pdf would make first_piece_written() true at once. The folder is created again
    // because the child's TMPDIR names it.
    fs::remove(dir / "report.pdf");
    fs::remove_all(tmp.path());
    fs::create_directory(tmp.path());
  }
}

TEST_F(OfficeFaults, AnOfficeThatStopsAnsweringAsItsPipeAppearsIsKilledAtTheStartLimit) {
  fs::copy_file(data_dir + "/report.docx", dir / "report.docx");
  Child child({tmp_setting(), "TOLVARO_TEST_OFFICE_START_LIMIT=4", "TOLVARO_TEST_OFFICE_CALL_LIMIT=4"},
              {dir / "report.docx"}, dir / "out.txt");
  // The socket appears before the conversion has begun, so stopping the office here hits the start
  // and not the export.
  ASSERT_TRUE(wait_until([&] { return !pipes_of(child.pid()).empty(); }, 60s));
  signal_offices_of(child.pid(), SIGSTOP);
  const auto stopped = std::chrono::steady_clock::now();
  const std::optional<int> status = child.wait(60s);
  ASSERT_TRUE(status.has_value()) << "the start hangs";
  // The 60 s wait catches a hang; this tighter bound catches a start that ends without the limits
  // having taken effect.
  EXPECT_LT(std::chrono::steady_clock::now() - stopped, 20s);
  const std::vector<std::string> out = child.lines();
  ASSERT_EQ(out.size(), 2u);
  // The rest of the message is left open.
  EXPECT_EQ(out[0].rfind("Word変換エラー: the office did not ", 0), 0u) << out[0];
  EXPECT_EQ(out[1], "変換が完了しました: " + (dir / "report.pdf"));
  EXPECT_FALSE(fs::exists(dir / "report.pdf"));
  expect_nothing_left_of(child);
}

TEST_F(OfficeFaults, AnInterruptionEndsTheOfficeRemovesItsFilesAndTheExitStatusTellsTheSignal) {
  fs::copy_file(data_dir + "/big.xlsx", dir / "big.xlsx");
  // Each round must leave tmp empty, which also means that the next round waits for a piece of its
  // own.
  for (const int signo : {SIGINT, SIGTERM, SIGHUP}) {
    Child child({tmp_setting()}, {dir / "big.xlsx"}, dir / "out.txt");
    ASSERT_TRUE(wait_until([&] { return first_piece_written(); }, 60s)) << signo;
    // The signal goes to the conversion program alone, not to a group, so the office ends only if
    // the program ends it.
    ASSERT_EQ(::kill(child.pid(), signo), 0);
    const std::optional<int> status = child.wait(30s);
    ASSERT_TRUE(status.has_value()) << signo;
    // The program must catch the signal, clean up and exit by itself; death by the signal's
    // default action fails here.
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
    // The shell's convention: SIGHUP (1) gives 129, SIGINT (2) 130 and SIGTERM (15) 143.
    EXPECT_EQ(WEXITSTATUS(*status), 128 + signo);
    expect_nothing_left_of(child);
    // The pieces went with it.
    EXPECT_TRUE(fs::is_empty(tmp.path())) << signo;
    EXPECT_FALSE(fs::exists(dir / "big.pdf"));
  }
}

TEST(OfficeWatchdog, TheLimitIsTheOutermostCallsAndNestedCallsNeitherEndNorExtendIt) {
  const auto start = std::chrono::steady_clock::now();
  // The counters are atomic so that the callback may run on another thread. The time is stored
  // before the count rises, so whoever reads a count of 1 also finds its time.
  std::atomic<int> expiries{0};
  std::atomic<long> expired_at{0};
  office::detail::Watchdog watchdog([&] {
    expired_at =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    ++expiries;
  });
  // The outer limit falls due at 1000 ms. Had the nested arm at 400 ms extended it, expiry would
  // come at 1400 ms, beyond the 1350 allowed below; had the disarm at 500 ms ended it, the count
  // would still be 0 at 1700 ms.
  watchdog.arm(1s);
  std::this_thread::sleep_for(400ms);
  watchdog.arm(1s);  // a nested call...
  std::this_thread::sleep_for(100ms);
  watchdog.disarm();  // ...returns while the outer call goes on
  std::this_thread::sleep_until(start + 1700ms);
  EXPECT_EQ(expiries, 1);
  EXPECT_LT(expired_at, 1350);
  // Pairs with the first arm, whose limit has already expired.
  watchdog.disarm();
}

// Run in a network namespace of its own (see CMakeLists.txt), where a server on the
// loopback address that the document's picture names sees every request.
TEST(OfflineOffice, LinkedPicturesAreNeverFetched) {
  if (std::getenv("TOLVARO_TEST_PRIVATE_NETWORK") == nullptr) GTEST_SKIP() << "runs in a network namespace only";
  const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(server, 0);
  const int on = 1;
  ::setsockopt(server, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // The port has to be the one in the picture's address in linked.docx, or a fetch would go
  // unseen. Port and address are stored in network byte order.
  address.sin_port = htons(47613);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(server, 8), 0);
  std::atomic<bool> stop{false};
  std::atomic<int> requests{0};
  // Started after the last ASSERT, since a failed one returns from the test, and destroying a
  // thread that was not joined ends the program.
  std::thread listener([&] {
    while (!stop) {
      pollfd p{server, POLLIN, 0};
      // No connection is expected, so a plain accept would block for good. The 50 ms timeout lets
      // the loop look at stop again.
      if (::poll(&p, 1, 50) == 1) {
        const int client = ::accept(server, nullptr, nullptr);
        if (client >= 0) {
          // A connection counts whatever it asks for, and closing it without an answer keeps a
          // fetch from waiting.
          ++requests;
          ::close(client);
        }
      }
    }
  });
  TempDir dir;
  fs::copy_file(data_dir + "/linked.docx", dir / "linked.docx");
  testsupport::capture_console();
  m40office2pdf::convert_to_pdf(dir / "linked.docx");
  const std::vector<std::string> out = testsupport::lines(testsupport::captured_out());
  // The order matters: the listener leaves its loop and is joined before its socket is closed.
  stop = true;
  listener.join();
  ::close(server);
  // A finished one-page PDF shows that the document was really loaded, so the zero below does not
  // come from a failed conversion.
  EXPECT_EQ(out, std::vector<std::string>{"変換が完了しました: " + (dir / "linked.pdf")});
  EXPECT_EQ(pdf::Document::open(dir / "linked.pdf").page_count(), 1);
  EXPECT_EQ(requests, 0);
}

// Run with a /tmp of its own (see CMakeLists.txt): the known pipe there leads to an
// office of the user "nobody", through a link that nobody made to its own socket.
TEST(ForeignOffice, AnotherUsersSocketUnderTheKnownPipeNameIsNotAttachedTo) {
  if (std::getenv("TOLVARO_TEST_PRIVATE_TMP") == nullptr) GTEST_SKIP() << "runs with a private /tmp only";
  // Changing the owner of a folder and starting a process as another user both need root.
  if (::getuid() != 0) GTEST_SKIP() << "needs a second user";
  const std::string home = "/tmp/foreign";
  fs::create_directories(home);
  // Root created the folder, but the office running as nobody has to write its profile there.
  ASSERT_EQ(testsupport::run_command("chown nobody " + home), 0);
  std::vector<std::string> args = {"setpriv",
                                   "--reuid=nobody",
                                   "--regid=nogroup",
                                   "--clear-groups",
                                   "--",
                                   "env",
                                   "LC_ALL=C.UTF-8",
                                   "HOME=" + home,
                                   office::detail::office_program,
                                   "--headless",
                                   "--invisible",
                                   "--norestore",
                                   "--nolockcheck",
                                   "--accept=pipe,name=tolvaro_office;urp;",
                                   "-env:UserInstallation=file://" + home + "/profile"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // With SETPGROUP and group 0 the process leads a new group whose number is its own pid, which
  // lets Ender signal everything in it through that pid.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attr, 0);
  pid_t foreign = -1;
  ASSERT_EQ(::posix_spawnp(&foreign, "setpriv", nullptr, &attr, argv.data(), environ), 0);
  posix_spawnattr_destroy(&attr);
  // A failed ASSERT returns early, so the clean-up sits in a destructor. It is set up after the
  // spawn has succeeded, when the group number is valid.
  struct Ender {
    pid_t group;
    ~Ender() {
      ::kill(-group, SIGKILL);
      int status = 0;
      ::waitpid(group, &status, 0);
    }
  } ender{foreign};
  const passwd* nobody = ::getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  const std::string foreign_pipe = pipe_socket("tolvaro_office", nobody->pw_uid);
  // link() needs an existing file, so the foreign office must have created its socket first.
  ASSERT_TRUE(wait_until([&] { return fs::exists(foreign_pipe); }, 60s));
  // A hard link is a second name for the same file, so the socket still belongs to nobody although
  // it now stands under this user's pipe name. The owner is what tells it from this user's own
  // office.
  ASSERT_EQ(::link(foreign_pipe.c_str(), pipe_socket("tolvaro_office").c_str()), 0);

  TempDir dir;
  fs::copy_file(data_dir + "/report.docx", dir / "report.docx");
  testsupport::capture_console();
  m40office2pdf::convert_to_pdf(dir / "report.docx");
  const std::vector<std::string> out = testsupport::lines(testsupport::captured_out());
  EXPECT_EQ(out, std::vector<std::string>{"変換が完了しました: " + (dir / "report.pdf")});
  EXPECT_EQ(pdf::Document::open(dir / "report.pdf").page_count(), 2);
  int status = 0;
  // With WNOHANG, 0 means that the child exists and has not ended, so the foreign office outlived
  // the conversion.
  EXPECT_EQ(::waitpid(foreign, &status, WNOHANG), 0) << "the other user's office was ended";
}

}  // namespace
