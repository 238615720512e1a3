/*
 * Gives the tests their temporary folders, input files, scripted dialogs, tree fingerprints and
 * shell commands. Setup helpers throw when a file cannot be written or read, so a test does not go
 * on with half its input. The fingerprint and the cleanup of a temporary folder instead carry on
 * past entries they cannot read or change.
 */
#include "tests/support/support.hpp"

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "platform/fs.hpp"

namespace testsupport {

namespace fs = std::filesystem;

TempDir::TempDir() : path_(platform::make_private_temp_folder("tolvaro-test-")) {}

TempDir::~TempDir() {
  // A folder a test made unreadable gets its owner's rights back as the walk
  // reaches it, before the walk goes into it.
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    // Kept apart from `ec`, so that a failure on one entry does not end the loop.
    std::error_code ignored;
    // Links are left out because setting permissions follows them and would change a folder that
    // may lie outside this tree.
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
  }
  fs::remove_all(path_, ec);
}

std::string TempDir::operator/(const std::string& relative) const { return path_ + "/" + relative; }

void write_file(const std::string& path, const std::string& bytes) {
  const fs::path p(path);
  // A bare file name has no parent to create.
  if (p.has_parent_path()) fs::create_directories(p.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path);
  out << bytes;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream text;
  // An empty file makes this insertion set the stream's fail bit, but str() still gives the empty
  // string, so empty and unreadable files stay distinct.
  text << in.rdbuf();
  return text.str();
}

void write_pdf(const std::string& path, int page_count) { write_pdf(path, pdf::build::pages(page_count)); }

void write_pdf(const std::string& path, const pdf::build::Layout& layout) {
  const fs::path p(path);
  if (p.has_parent_path()) fs::create_directories(p.parent_path());
  pdf::build::write(path, layout);
}

void write_locked_pdf(const std::string& path, int page_count) {
  // Holds the unencrypted version and removes it on return as well as on a throw.
  TempDir scratch;
  write_pdf(scratch / "plain.pdf", page_count);
  const fs::path p(path);
  if (p.has_parent_path()) fs::create_directories(p.parent_path());
  std::string output;
  // qpdf takes the user password, the owner password and the key length in this order, up to the
  // "--". Its messages go to standard error, so 2>&1 is needed to get them into the exception's
  // text.
  if (run_command("qpdf --encrypt secret owner 256 -- '" + (scratch / "plain.pdf") + "' '" + path + "' 2>&1",
                  &output) != 0) {
    throw std::runtime_error("qpdf --encrypt: " + output);
  }
}

// "a\n\nb" gives "a", "" and "b"; "a\n" gives just "a"; an empty text gives no lines.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::string current;
  for (char c : text) {
    if (c == '\n') {
      out.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) out.push_back(current);
  return out;
}

driver::Dialogs scripted_dialogs(const driver::RunSettings& settings, std::vector<driver::Answer> answers,
                                 std::vector<std::string>* shown) {
  // The answers and the position are shared, because a copied std::function copies what it
  // captured: with a plain counter, a copy of the dialogs would start again at the first answer.
  auto queue = std::make_shared<std::vector<driver::Answer>>(std::move(answers));
  auto next = std::make_shared<std::size_t>(0);
  driver::Dialogs dialogs;
  dialogs.select_folder_and_file = [settings] { return settings; };
  dialogs.message = [queue, next, shown](const std::string& message) {
    if (shown != nullptr) shown->push_back(message);
    // With {Quit}, the first message gets Quit and the later ones Continue.
    if (*next < queue->size()) return (*queue)[(*next)++];
    return driver::Answer::Continue;
  };
  return dialogs;
}

std::vector<std::string> entry_names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The lines contain full paths and hashes from std::hash, so compare fingerprints of the same root
// within one run of the program. The root itself has no line.
std::string tree_fingerprint(const std::string& root) {
  std::vector<std::string> entries;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    struct stat st {};
    const std::string path = it->path().string();
    // lstat describes a link itself and not its target, so dangling links are covered too. An
    // entry that is gone by now is left out.
    if (::lstat(path.c_str(), &st) != 0) continue;
    std::ostringstream line;
    line << path << ' ' << st.st_mode << ' ' << st.st_size << ' ' << st.st_mtim.tv_sec << '.' << st.st_mtim.tv_nsec;
    if (S_ISREG(st.st_mode)) {
      try {
        line << ' ' << std::hash<std::string>{}(read_file(path));
      } catch (const std::exception&) {
        // Recorded as a word instead of thrown, so a tree with unreadable files can still be
        // compared.
        line << " unreadable";
      }
    }
    entries.push_back(line.str());
  }
  // Directory iteration has no fixed order; without sorting, two equal trees could differ.
  std::sort(entries.begin(), entries.end());
  std::string out;
  for (const std::string& entry : entries) out += entry + "\n";
  return out;
}

void limit_file_size(std::uint64_t bytes) {
  // Comes before the limit: by default this signal ends the process, and ignoring it turns an
  // oversized write into an EFBIG error.
  std::signal(SIGXFSZ, SIG_IGN);
  // Lowers the soft and the hard limit together; an unprivileged process cannot raise the hard one
  // again.
  const rlimit limit{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::runtime_error("setrlimit(RLIMIT_FSIZE) failed");
}

int run_command(const std::string& command, std::string* output) {
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  std::array<char, 4096> buffer{};
  std::string text;
  size_t n = 0;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) text.append(buffer.data(), n);
  // Waits for the command to end, after its output has been read to the end.
  const int status = ::pclose(pipe);
  if (output != nullptr) *output = text;
  // A command ended by a signal gives -1, the same as one that could not be started.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testsupport
