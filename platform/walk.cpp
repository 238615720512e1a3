#include "platform/walk.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>

#include "platform/paths.hpp"

namespace platform {

namespace {

// Reads one folder's listing; false when it cannot be opened.
bool list_folder(const std::string& root, std::vector<std::string>& dirs, std::vector<std::string>& files,
                 std::vector<bool>& dir_is_link) {
  DIR* dir = ::opendir(root.c_str());
  if (dir == nullptr) return false;
  while (const dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    const std::string name = entry->d_name;
    const std::string path = join(root, name);
    struct stat st {};
    bool is_dir = false;
    bool is_link = false;
    if (::lstat(path.c_str(), &st) == 0) {
      if (S_ISLNK(st.st_mode)) {
        struct stat target {};
        is_link = true;
        is_dir = ::stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode);
      } else {
        is_dir = S_ISDIR(st.st_mode);
      }
    } else {
      // A folder that may be listed but not entered lets no entry's status be read;
      // the listing still says which entries are folders. A link's target stays
      // unknown, so a link is taken as a file then.
      is_dir = entry->d_type == DT_DIR;
    }
    if (is_dir) {
      dirs.push_back(name);
      dir_is_link.push_back(is_link);
    } else {
      files.push_back(name);
    }
  }
  ::closedir(dir);
  return true;
}

void walk_folder(const std::string& root, const WalkVisitor& visit) {
  std::vector<std::string> dirs;
  std::vector<std::string> files;
  std::vector<bool> dir_is_link;
  if (!list_folder(root, dirs, files, dir_is_link)) return;
  // Link names are saved before the visit, since the visitor may reorder or shrink dirs and its
  // positions would no longer match dir_is_link.
  std::vector<std::string> links;
  for (std::size_t i = 0; i < dirs.size(); ++i) {
    if (dir_is_link[i]) links.push_back(dirs[i]);
  }
  visit(root, dirs, files);
  for (const std::string& name : dirs) {
    bool is_link = false;
    for (const std::string& link : links) is_link = is_link || link == name;
    if (!is_link) walk_folder(join(root, name), visit);
  }
}

}  // namespace

void walk(const std::string& top, const WalkVisitor& visit) { walk_folder(top, visit); }

}  // namespace platform
