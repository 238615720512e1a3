#pragma once
// Top-down, depth-first directory walk. A folder's listing is read when the walk
// reaches it; the visitor sees the folder's path, its sub-folder names and its other
// entries, and may reorder or shrink `dirs`: the walk then enters the sub-folders in
// that order. A folder that cannot be listed is passed over silently (it still shows
// in its parent's `dirs`). A symbolic link to a folder is listed in `dirs` but never
// entered. Where an entry's status cannot be read (a folder that may be listed but
// not entered), the listing's own entry type tells folders from files. Paths below
// `top` are joined by platform::join.
#include <functional>
#include <string>
#include <vector>

namespace platform {

using WalkVisitor =
    std::function<void(const std::string& root, std::vector<std::string>& dirs, std::vector<std::string>& files)>;

// Walks `top`, calling `visit` once per folder that could be listed, in walk order.
// Names come in the file system's listing order. Never throws for an unreadable folder.
void walk(const std::string& top, const WalkVisitor& visit);

}  // namespace platform
