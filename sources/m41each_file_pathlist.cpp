/*
 * Gathers the joined path of each non-folder entry through platform::walk; the visitor leaves the
 * sub-folder list untouched, so the walk's own order stands.
 */
#include "sources/m41each_file_pathlist.hpp"

#include "platform/paths.hpp"
#include "platform/walk.hpp"

namespace m41each_file_pathlist {

std::vector<std::string> list_all_files(const std::string& folder_path) {
  std::vector<std::string> all_files;
  platform::walk(folder_path, [&](const std::string& root, std::vector<std::string>&, std::vector<std::string>& files) {
    for (const std::string& name : files) all_files.push_back(platform::join(root, name));
  });
  return all_files;
}

}  // namespace m41each_file_pathlist
