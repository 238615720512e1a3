#pragma once
// The working copy: the input tree copied into "temp_folder" beside the output
// file, with its Office files converted there.
#include <string>

#include "sources/message_window.hpp"

namespace m44temp_convert {

// Copies every folder and file below `folder_path` (content, times, permission
// bits) into "temp_folder" in the folder of `file_path`, converts the Office files
// of the copy and returns the copy's path in normal form. An existing entry there
// is replaced only after `message` answers the overwrite question with "続ける" or
// the close box; "終了" throws sources::QuitRun(1) with nothing touched. Throws
// std::runtime_error, before the question and with nothing touched, when the
// copy's path is the input folder, lies inside it or holds it, and
// std::filesystem::filesystem_error when the file system refuses a step.
std::string copy_all_folders_to_temp(const std::string& folder_path, const std::string& file_path,
                                     const sources::MessageWindow& message);

}  // namespace m44temp_convert
