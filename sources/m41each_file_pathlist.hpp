#pragma once
// The list of every file below a folder.
#include <string>
#include <vector>

namespace m41each_file_pathlist {

// The full path of every entry below `folder_path` that is not a folder, in the
// file system's listing order, a folder's files before those of its sub-folders.
// No filter, no sort. A missing folder gives an empty list; never throws for an
// unlistable folder.
std::vector<std::string> list_all_files(const std::string& folder_path);

}  // namespace m41each_file_pathlist
