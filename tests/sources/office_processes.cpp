/*
 * Looks processes up in /proc, either by a mark in their command line or by id to get their group.
 * An unopenable file reads as an empty string, so a process that ends meanwhile just fails to
 * match or gives group 0.
 */
#include "tests/sources/office_processes.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace testsupport {

namespace {

std::string read_proc(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

std::vector<pid_t> offices_of(pid_t starter) {
  // The closing underscore keeps starter 12 from matching "tolvaro_123_".
  const std::string mark = "tolvaro_" + std::to_string(starter) + "_";
  std::vector<pid_t> found;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    if (read_proc(entry.path() / "cmdline").find(mark) != std::string::npos) found.push_back(std::stoi(name));
  }
  return found;
}

pid_t group_of(pid_t pid) {
  const std::string stat = read_proc("/proc/" + std::to_string(pid) + "/stat");
  // Searches from the end because the command name may itself contain ')'.
  const std::size_t end = stat.rfind(')');
  if (end == std::string::npos) return 0;
  // After the command's closing parenthesis: state, parent, group.
  std::istringstream fields(stat.substr(end + 1));
  std::string state;
  long parent = 0, group = 0;
  fields >> state >> parent >> group;
  return static_cast<pid_t>(group);
}

}  // namespace testsupport
